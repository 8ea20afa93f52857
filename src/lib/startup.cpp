#include "lib/startup.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string_view>
#include <thread>

#include <boost/asio/thread_pool.hpp>

#include "config/env_config.hpp"
#include "config/settings.hpp"
#include "docker/docker_manager.hpp"
#include "lib/command_table.hpp"
#include "lib/context_thread.hpp"
#include "lib/msix.hpp"
#include "power/keep_awake.hpp"
#include "report/release.hpp"
#include "report/report_client.hpp"
#include "shell/gtk/gtk_app.hpp"
#include "shell/gtk/gtk_main_thread.hpp"
#include "shell/plugins/event.hpp"
#include "shell/plugins/window.hpp"
#include "system_info/system_info.hpp"

namespace {

constexpr std::string_view automation_flag = "--test-automation";

bool has_flag(int argc, char** argv, std::string_view flag) {
  return std::any_of(argv + 1, argv + argc, [&](const char* a) { return flag == a; });
}

std::string user_folder(const char* base, const std::string& identifier) {
  return std::string(base) + "/" + identifier;
}

gboolean on_stop_signal(gpointer data) {
  static_cast<shell::app_handle*>(data)->exit(0);
  return G_SOURCE_CONTINUE;
}

// Assembles the application and runs its event loop; answers the loop's exit
// status, or the fatal start-up message.
result<int> run(int argc, char** argv, const report::report_client& reports) {
  const std::string environment = "PRODUCTION";

  std::vector<shell::plugin> plugins;
  plugins.push_back(shell::plugins::event_plugin());
  plugins.push_back(shell::plugins::window_plugin());

  boost::asio::thread_pool workers(std::max(2u, std::thread::hardware_concurrency()));
  shell::app_handle app(std::make_shared<shell::gtk::gtk_main_thread>(), workers.get_executor());

  app.state().manage(SystemInfo::make());
  auto docker = DockerManager::make();
  if (!docker) return fail("Failed to connect to Docker: " + docker.error());
  app.state().manage(std::move(*docker));
  auto env = EnvConfig::make(environment);
  if (!env) return std::move(env).take_failure();
  app.state().manage(std::make_shared<EnvConfig>(std::move(*env)));

  shell::command_router router;
  install_command_table(router);
  for (const auto& p : plugins) shell::add_plugin_commands(router, p);

  auto built = build_context_on_thread();
  if (!built) return std::move(built).take_failure();
  if (!*built) {
    // Written to standard error on the context thread already; the process
    // ends at once, without unwinding.
    reports.capture_fatal("the generated context failed during its creation");
    std::_Exit(101);
  }
  app_context context = std::move(**built);

  if (!gtk_init_check(&argc, &argv)) {
    return fail("error while running application: cannot open the display");
  }
  for (const auto& p : plugins) {
    if (!p.setup) continue;
    if (auto ready = p.setup(app); !ready) {
      return fail("error while running application: " + ready.error());
    }
  }

  shell::gtk::app_config config;
  config.windows = context.windows;
  config.assets = &context.assets;
  for (const auto& p : plugins) {
    config.page_scripts.insert(config.page_scripts.end(), p.page_scripts.begin(),
                               p.page_scripts.end());
  }
  config.data_directory = user_folder(g_get_user_data_dir(), context.identifier);
  config.cache_directory = user_folder(g_get_user_cache_dir(), context.identifier);
#ifndef NDEBUG
  config.developer_tools = true;
#endif
  config.automation = has_flag(argc, argv, automation_flag);
  config.application_name = context.product_name;
  config.application_version = context.package.version;

  shell::gtk::gtk_app gui(app, router, std::move(config));
  app.set_exit_handler([&gui](int code) { gui.exit(code); });
  g_unix_signal_add(SIGTERM, on_stop_signal, &app);
  g_unix_signal_add(SIGINT, on_stop_signal, &app);
  if (auto opened = gui.open_windows(); !opened) {
    return fail("Failed to setup app: " + opened.error());
  }
  const int code = gui.run();
  workers.stop();
  workers.join();
  return code;
}

}  // namespace

int native_main(int argc, char** argv) {
  auto reports = report::start_client(config::setting("REPORT_DSN"), report::release_name());
  if (!reports) {
    std::cerr << reports.error() << std::endl;
    return 101;
  }
  power::keep_awake();
  auto code = run(argc, argv, *reports);
  if (!code) {
    reports->capture_fatal(code.error());
    std::cerr << code.error() << std::endl;
    reports->close();
    return 101;
  }
  return *code;
}
