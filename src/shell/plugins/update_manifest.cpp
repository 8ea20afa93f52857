#include "shell/plugins/update_manifest.hpp"

#include "shell/plugins/os.hpp"

namespace shell::plugins {
namespace {

result<std::string> text_member(const nlohmann::json& object, const char* key,
                                std::string_view where) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) {
    return fail("The update manifest lacks the text \"" + std::string(where) + key + "\"");
  }
  return it->get<std::string>();
}

std::optional<std::string> optional_text(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

result<update_manifest> parse_update_manifest(std::string_view text, std::string_view platform) {
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {  // a parse error, or a number out of range
    return fail("The update manifest is not valid JSON: " + std::string(e.what()));
  }
  if (!doc.is_object()) return fail("The update manifest is not a JSON object");
  update_manifest m;
  auto version = text_member(doc, "version", "");
  if (!version) return std::move(version).take_failure();
  auto parsed = parse_semver(*version);
  if (!parsed)
    return fail("The update manifest's version " + *version + " is not a semantic version");
  m.version = *version;
  m.parsed_version = *parsed;
  m.notes = optional_text(doc, "notes");
  m.pub_date = optional_text(doc, "pub_date");

  auto platforms = doc.find("platforms");
  if (platforms == doc.end() || !platforms->is_object())
    return fail("The update manifest lacks \"platforms\"");
  auto entry = platforms->find(std::string(platform));
  if (entry == platforms->end() || !entry->is_object()) {
    return fail("The update manifest has no entry for " + std::string(platform));
  }
  const std::string where = "platforms." + std::string(platform) + ".";
  auto url = text_member(*entry, "url", where);
  if (!url) return std::move(url).take_failure();
  auto signature = text_member(*entry, "signature", where);
  if (!signature) return std::move(signature).take_failure();
  m.url = *url;
  m.signature = *signature;
  m.raw = std::move(doc);
  return m;
}

std::string update_platform() {
  const os_facts facts = read_os_facts();
  return facts.os_type + "-" + facts.arch;
}

}  // namespace shell::plugins
