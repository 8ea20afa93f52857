#include "report/envelope.hpp"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>

#include <nlohmann/json.hpp>

namespace report {
namespace {

constexpr const char* client_name = "zeva-report/1.0";

std::string rfc3339_now() {
  const auto now = std::chrono::system_clock::now();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch());
  const std::time_t seconds = static_cast<std::time_t>(ms.count() / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                static_cast<int>(ms.count() % 1000));
  return text;
}

// A random (version 4) UUID written without dashes.
std::string new_event_id() {
  thread_local std::mt19937_64 bits{std::random_device{}()};
  std::uint64_t high = bits();
  std::uint64_t low = bits();
  high = (high & ~0xF000ull) | 0x4000ull;
  low = (low & ~(0xC000ull << 48)) | (0x8000ull << 48);
  char text[33];
  std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(high),
                static_cast<unsigned long long>(low));
  return text;
}

}  // namespace

fatal_event make_fatal_event(std::string message) {
  return fatal_event{new_event_id(), rfc3339_now(), std::move(message)};
}

std::string envelope_body(const report_dsn& dsn, const std::string& release,
                          const fatal_event& event) {
  const nlohmann::ordered_json header = {
      {"event_id", event.event_id}, {"dsn", dsn_text(dsn)}, {"sent_at", rfc3339_now()}};
  const nlohmann::ordered_json payload = {
      {"event_id", event.event_id},
      {"timestamp", event.timestamp},
      {"level", "fatal"},
      {"platform", "native"},
      {"release", release},
      {"message", {{"formatted", event.message}}},
      {"exception",
       {{"values", nlohmann::ordered_json::array(
                       {{{"type", "fatal error"},
                         {"value", event.message},
                         {"mechanism", {{"type", "fatal"}, {"handled", false}}}}})}}}};
  const std::string item = payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  const nlohmann::ordered_json item_header = {
      {"type", "event"}, {"length", item.size()}, {"content_type", "application/json"}};
  return header.dump() + "\n" + item_header.dump() + "\n" + item + "\n";
}

std::string auth_header_value(const report_dsn& dsn) {
  return std::string("Sentry sentry_version=7, sentry_client=") + client_name +
         ", sentry_key=" + dsn.public_key;
}

}  // namespace report
