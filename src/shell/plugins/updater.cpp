#include "shell/plugins/updater.hpp"

#include <mutex>
#include <optional>

#include "shell/core/command_args.hpp"
#include "shell/plugins/https_fetch.hpp"
#include "shell/plugins/minisign.hpp"
#include "shell/plugins/resources.hpp"
#include "shell/plugins/update_manifest.hpp"
#include "transfer/blocking_call.hpp"

namespace shell::plugins {
namespace {

using answer = boost::asio::awaitable<result<shell::json_text>>;

// An offered update as the page holds it, with its package once downloaded
// and verified.
struct pending_update : resource {
  explicit pending_update(update_manifest m) : manifest(std::move(m)) {}
  update_manifest manifest;
  std::mutex mutex;
  std::optional<std::string> package;  // guarded by `mutex`
};

result<std::shared_ptr<pending_update>> find_update(const shell::invocation& call,
                                                    shell::app_handle& app) {
  auto rid = shell::arg_integer(call, "rid");
  if (!rid) return std::move(rid).take_failure();
  auto update =
      *rid < 0 ? nullptr : resources_of(app).get<pending_update>(static_cast<std::uint32_t>(*rid));
  if (!update) return fail("resource id " + std::to_string(*rid) + " is invalid");
  return update;
}

result<shell::json_text> check(const updater_config& config, shell::app_handle& app,
                               ::transfer::abort_signal& abort) {
  fetch_options options;
  options.abort = &abort;
  options.max_bytes = config.max_manifest_bytes;
  options.extra_ca_file = config.extra_ca_file;
  auto body = https_get(config.endpoint, options);
  if (!body) return fail("Failed to check for updates: " + body.error());
  auto manifest = parse_update_manifest(*body, config.platform);
  if (!manifest) return std::move(manifest).take_failure();
  auto current = parse_semver(config.current_version);
  if (!current || compare(manifest->parsed_version, *current) <= 0) return shell::json_null();

  nlohmann::ordered_json metadata;
  metadata["currentVersion"] = config.current_version;
  metadata["version"] = manifest->version;
  metadata["date"] = manifest->pub_date ? nlohmann::ordered_json(*manifest->pub_date) : nullptr;
  metadata["body"] = manifest->notes ? nlohmann::ordered_json(*manifest->notes) : nullptr;
  metadata["rawJson"] = manifest->raw;
  auto id = resources_of(app).add(std::make_shared<pending_update>(std::move(*manifest)));
  nlohmann::ordered_json out;
  out["rid"] = id;
  for (auto& [key, value] : metadata.items()) out[key] = value;
  return shell::json_value(out);
}

status download(const updater_config& config, pending_update& update, const std::string& on_event,
                shell::app_handle& app, ::transfer::abort_signal& abort) {
  if (config.public_key.empty())
    return fail("Failed to download the update: no update public key is configured");
  fetch_options options;
  options.max_bytes = config.max_package_bytes;
  options.extra_ca_file = config.extra_ca_file;
  options.abort = &abort;
  options.on_start = [&](std::optional<std::uint64_t> length) {
    nlohmann::ordered_json message = {
        {"event", "Started"},
        {"data", {{"contentLength", length ? nlohmann::ordered_json(*length) : nullptr}}}};
    app.emit(on_event, message.dump());
  };
  options.on_chunk = [&](std::size_t n) {
    nlohmann::ordered_json message = {{"event", "Progress"}, {"data", {{"chunkLength", n}}}};
    app.emit(on_event, message.dump());
  };
  auto package = https_get(update.manifest.url, options);
  if (!package) return fail("Failed to download the update: " + package.error());
  auto bytes = std::span(reinterpret_cast<const unsigned char*>(package->data()), package->size());
  if (auto valid = verify_minisign(bytes, update.manifest.signature, config.public_key); !valid) {
    return fail("The update's signature is invalid: " + valid.error());
  }
  {
    std::lock_guard lock(update.mutex);
    update.package = std::move(*package);
  }
  app.emit(on_event, R"({"event":"Finished"})");
  return ok_status();
}

status install(const updater_config& config, pending_update& update) {
  std::lock_guard lock(update.mutex);
  if (!update.package) return fail("Failed to install the update: it has not been downloaded");
  return install_update(*update.package, config);
}

// The body of "download" {rid, onEvent}, "install" {rid} and of both in one.
answer update_steps(shell::invocation call, shell::app_handle& app, bool fetch, bool put_in_place) {
  const auto& config = app.state<updater_config>();
  auto update = find_update(call, app);
  if (!update) co_return std::move(update).take_failure();
  if (fetch) {
    auto on_event = shell::arg_text(call, "onEvent");
    if (!on_event) co_return std::move(on_event).take_failure();
    // The transfer blocks, so it runs on a thread of its own, not on the pool.
    // A named object, never a temporary inside the co_await expression,
    // which GCC 12 may destroy twice.
    auto transfer = [&config, pending = *update, event = *on_event,
                     &app](::transfer::abort_signal& abort) {
      return download(config, *pending, event, app, abort);
    };
    auto done = co_await ::transfer::on_own_thread<status>(std::move(transfer));
    if (!done) co_return std::move(done).take_failure();
  }
  if (put_in_place) {
    if (auto done = install(config, **update); !done) co_return std::move(done).take_failure();
  }
  co_return shell::json_null();
}

}  // namespace

result<updater_config> updater_config_from_section(const nlohmann::json& section,
                                                   std::string current_version,
                                                   std::filesystem::path executable) {
  auto endpoints = section.find("endpoints");
  auto pubkey = section.find("pubkey");
  if (endpoints == section.end() || !endpoints->is_array() || endpoints->empty() ||
      !endpoints->front().is_string()) {
    return fail("the updater settings lack \"endpoints\"");
  }
  if (pubkey == section.end() || !pubkey->is_string())
    return fail("the updater settings lack \"pubkey\"");
  updater_config config;
  config.endpoint = endpoints->front().get<std::string>();
  config.public_key = pubkey->get<std::string>();
  config.current_version = std::move(current_version);
  config.platform = update_platform();
  config.executable = std::move(executable);
  return config;
}

shell::plugin updater_plugin(const nlohmann::json& sections, std::string current_version,
                             std::filesystem::path executable, std::string extra_ca_file) {
  shell::plugin p;
  p.name = "updater";
  p.setup = [&sections, current_version, executable,
             extra_ca_file](shell::app_handle& app) -> status {
    auto section = sections.find("updater");
    if (section == sections.end()) return fail("the updater settings are missing");
    auto config = updater_config_from_section(*section, current_version, executable);
    if (!config) return std::move(config).take_failure();
    config->extra_ca_file = extra_ca_file;
    app.state().manage(std::make_shared<updater_config>(std::move(*config)));
    return ok_status();
  };
  p.commands.push_back(
      shell::async_command("check", [](shell::invocation, shell::app_handle& app) -> answer {
        auto fetch = [&app](::transfer::abort_signal& abort) {
          return check(app.state<updater_config>(), app, abort);
        };
        co_return co_await ::transfer::on_own_thread<result<shell::json_text>>(std::move(fetch));
      }));
  p.commands.push_back(
      shell::async_command("download", [](shell::invocation call, shell::app_handle& app) {
        return update_steps(std::move(call), app, true, false);
      }));
  p.commands.push_back(
      shell::async_command("install", [](shell::invocation call, shell::app_handle& app) {
        return update_steps(std::move(call), app, false, true);
      }));
  p.commands.push_back(shell::async_command("download_and_install",
                                            [](shell::invocation call, shell::app_handle& app) {
                                              return update_steps(std::move(call), app, true, true);
                                            }));
  return p;
}

}  // namespace shell::plugins
