#include "lib/startup.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "config/content_policy.hpp"
#include "config/env_config.hpp"
#include "config/page_settings.hpp"
#include "config/settings.hpp"
#include "context/app_identity.hpp"
#include "docker/docker_manager.hpp"
#include "lib/command_table.hpp"
#include "lib/context_thread.hpp"
#include "lib/executable_path.hpp"
#include "lib/msix.hpp"
#include "lib/test_commands.hpp"
#include "power/keep_awake.hpp"
#include "report/release.hpp"
#include "report/report_client.hpp"
#include "shell/core/asset_origin.hpp"
#include "shell/core/grants.hpp"
#include "shell/core/inline_styles.hpp"
#include "shell/gtk/gtk_accessibility_bus.hpp"
#include "shell/gtk/gtk_app.hpp"
#include "shell/gtk/gtk_main_thread.hpp"
#include "shell/plugins/app.hpp"
#include "shell/plugins/autostart.hpp"
#include "shell/plugins/deep_link.hpp"
#include "shell/plugins/dialog.hpp"
#include "shell/plugins/event.hpp"
#include "shell/plugins/menu.hpp"
#include "shell/plugins/opener.hpp"
#include "shell/plugins/os.hpp"
#include "shell/plugins/prevent_default.hpp"
#include "shell/plugins/process.hpp"
#include "shell/plugins/resources.hpp"
#include "shell/plugins/second_launch.hpp"
#include "shell/plugins/secure_store.hpp"
#include "shell/plugins/single_instance.hpp"
#include "shell/plugins/tray.hpp"
#include "shell/plugins/updater.hpp"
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

// This launch's hand-over: its working folder and arguments.
shell::plugins::handover own_handover(int argc, char** argv) {
  std::error_code error;
  shell::plugins::handover h{std::filesystem::current_path(error).string(), {}};
  for (int i = 0; i < argc; ++i) {
    if (std::string_view(argv[i]) != automation_flag) h.args.emplace_back(argv[i]);
  }
  return h;
}

gboolean on_stop_signal(gpointer data) {
  static_cast<shell::app_handle*>(data)->exit(0);
  return G_SOURCE_CONTINUE;
}

// A setting of a whole number of milliseconds; unset, empty or unreadable
// keeps the fallback.
std::chrono::milliseconds ms_setting(std::string_view name, std::chrono::milliseconds fallback) {
  const std::string text = config::setting(name);
  long long ms = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), ms);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || ms < 0) {
    return fallback;
  }
  return std::chrono::milliseconds(ms);
}

std::chrono::milliseconds quit_container_limit() {
  return ms_setting("QUIT_CONTAINER_LIMIT_MS", std::chrono::seconds(10));
}

// The page's own start watch shows the window with the error screen once
// this has passed; the shell shows it at twice the time, when the page
// could not even do that (zero, as the page reads it: the default).
std::chrono::milliseconds window_show_deadline() {
  auto page = ms_setting("PAGE_START_DEADLINE_MS", std::chrono::seconds(10));
  if (page.count() == 0) page = std::chrono::seconds(10);
  return 2 * page;
}

// The plug-ins, built once the context is known: the updater and the deep
// links read their sections of its plug-in settings when they are set up.
std::vector<shell::plugin> make_plugins(const app_context& context, int argc, char** argv,
                                        const std::string& executable, bool automation) {
  const std::string identifier = app_identity::identifier;
  // The updater trusts the extra CA only for tests, whose update server has
  // a certificate of their own; a user's updates are checked against the
  // system's store alone.
  const std::string updater_extra_ca =
      automation ? config::setting("EXTRA_CA_FILE") : std::string();

  namespace sp = shell::plugins;
  std::vector<shell::plugin> plugins;
  plugins.push_back(sp::single_instance_plugin(
      sp::on_second_instance,
      {sp::instance_folder(identifier), own_handover(argc, argv), [] { std::exit(0); }}));
  plugins.push_back(sp::prevent_default_plugin(sp::prevent_all));
  if (!check_is_msix()) {
    plugins.push_back(sp::updater_plugin(context.plugin_settings, app_identity::version, executable,
                                         updater_extra_ca));
  }
  plugins.push_back(sp::deep_link_plugin(context.plugin_settings));
  plugins.push_back(sp::dialog_plugin());
  plugins.push_back(sp::process_plugin(executable));
  plugins.push_back(sp::os_plugin());
  plugins.push_back(sp::opener_plugin(shell::resolved_grants().opener));
  plugins.push_back(sp::autostart_plugin(
      {app_identity::product_name, executable, sp::default_autostart_directory()}));
  plugins.push_back(
      sp::secure_store_plugin([identifier] { return sp::open_system_vault(identifier); }));
  // The shell's own parts; resources first, since the others hand out handles.
  plugins.push_back(sp::resources_plugin());
  plugins.push_back(
      sp::app_plugin({app_identity::product_name, app_identity::version, identifier}));
  plugins.push_back(sp::event_plugin());
  plugins.push_back(sp::window_plugin());
  plugins.push_back(sp::menu_plugin());
  plugins.push_back(sp::tray_plugin());
  return plugins;
}

// Files every command the page may call, under the grants of its plug-in; a
// name filed twice fails.
status fill_router(shell::command_router& router, const std::vector<shell::plugin>& plugins,
                   bool automation) {
  if (auto installed = install_command_table(router); !installed) return installed;
  if (automation) {
    if (auto added = router.add(shell_handles_command()); !added) return added;
  }
  std::vector<std::string> plugin_names;
  for (const auto& p : plugins) {
    if (auto added = shell::add_plugin_commands(router, p); !added) return added;
    plugin_names.push_back(p.name);
  }
  router.set_access_check(shell::grants_access_check(
      shell::resolved_grants(), [plugin_names = std::move(plugin_names)](std::string_view name) {
        return std::find(plugin_names.begin(), plugin_names.end(), name) != plugin_names.end();
      }));
  return ok_status();
}

// Assembles the application and runs its event loop; answers the loop's exit
// status, or the fatal start-up message.
result<int> run(int argc, char** argv, report::report_client& reports) {
  const std::string environment = "PRODUCTION";

  const std::string executable = executable_path().value_or(argv[0]);
  const bool automation = has_flag(argc, argv, automation_flag);

  // Where the accessibility bus must be launched, it starts meanwhile.
  shell::gtk::start_accessibility_bus();

  // The context first: the plug-ins are built from it, and it outlives them
  // and the application.
  auto built = build_context_on_thread();
  if (!built) return std::move(built).take_failure();
  if (!*built) {
    // Written to standard error on the context thread already; the process
    // ends at once, without unwinding.
    reports.capture_fatal("the generated context failed during its creation");
    std::_Exit(101);
  }
  app_context context = std::move(**built);
  if (automation) apply_test_environment(context);

  const std::vector<shell::plugin> plugins =
      make_plugins(context, argc, argv, executable, automation);
  // Declared before the application, whose worker pool ends with it: a task
  // still running there holds a body of the router's.
  shell::command_router router;
  if (auto filled = fill_router(router, plugins, automation); !filled) {
    return fail("error while running application: " + filled.error());
  }

  // Owns the worker pool, which it ends first.
  auto main_thread = std::make_shared<shell::gtk::gtk_main_thread>();
  shell::app_handle app(main_thread, std::max(2u, std::thread::hardware_concurrency()));

  app.state().manage(SystemInfo::make());
  auto docker = DockerManager::make();
  if (!docker) return fail("Failed to connect to Docker: " + docker.error());
  app.state().manage(std::move(*docker));
  auto env = EnvConfig::make(environment);
  if (!env) return std::move(env).take_failure();
  app.state().manage(std::make_shared<EnvConfig>(std::move(*env)));

  // The single-instance plug-in, set up first, ends a second launch here,
  // before it needs a display.
  for (const auto& p : plugins) {
    if (!p.setup) continue;
    if (auto ready = p.setup(app); !ready) {
      return fail("error while running application: " + ready.error());
    }
  }
  if (!gtk_init_check(&argc, &argv)) {
    return fail("error while running application: cannot open the display");
  }

  // Read once: the policy's host list borrows them.
  const std::string report_dsn = config::setting("REPORT_DSN");
  const std::string analytics_script = config::setting("ANALYTICS_SCRIPT_URL");
  shell::gtk::app_config config;
  config.windows = context.windows;
  config.assets = &context.assets;
  if (automation) config.page_folder = config::setting("TEST_PAGE_DIR");
  config.page_scripts.push_back(config::page_settings_script(automation));
  config.document_policy =
      [hosts = config::policy_hosts_of(app.state<EnvConfig>(), report_dsn, analytics_script)](
          std::string_view path, std::string_view document) {
        if (path == config::analytics_frame_document)
          return config::analytics_frame_policy(hosts, shell::asset_origin);
        auto styles = shell::inline_style_hashes(document);
        return config::content_security_policy(hosts, styles);
      };
  for (const auto& p : plugins) {
    config.page_scripts.insert(config.page_scripts.end(), p.page_scripts.begin(),
                               p.page_scripts.end());
  }
  config.data_directory = user_folder(g_get_user_data_dir(), context.identifier);
  config.cache_directory = user_folder(g_get_user_cache_dir(), context.identifier);
#ifndef NDEBUG
  config.developer_tools = true;
#endif
  config.automation = automation;
  config.show_deadline = window_show_deadline();
  config.application_name = context.product_name;
  config.application_version = context.package.version;

  shell::gtk::gtk_app gui(app, router, std::move(config));
  app.set_exit_handler([&gui](int code) { gui.exit(code); });
  const guint stop_sources[] = {g_unix_signal_add(SIGTERM, on_stop_signal, &app),
                                g_unix_signal_add(SIGINT, on_stop_signal, &app)};
  if (auto opened = gui.open_windows(); !opened) {
    return fail("Failed to setup app: " + opened.error());
  }
  const int code = gui.run();
  // The quit. No loop runs any more: what is posted to the main thread from
  // now on is kept unrun, and a stop signal ends the process at once.
  main_thread->close();
  for (guint source : stop_sources) g_source_remove(source);
  std::signal(SIGTERM, SIG_DFL);
  std::signal(SIGINT, SIG_DFL);
  gui.hide_windows();
  // The jobs' containers first, while the workers still carry their runs.
  app.state<DockerManager>().stop_jobs_at_quit(quit_container_limit());
  // Then the work still running ends, while the window and the application
  // live: blocking calls are aborted, and the calls left unsettled answered.
  const std::size_t loose = app.finish_work();
  main_thread->discard();
  if (loose > 0) {
    // A blocking call that did not end (a credential store waiting for the
    // user) still uses what unwinding would destroy: the process ends here.
    std::cerr << "quitting with " << loose << " blocking call(s) still running" << std::endl;
    reports.close();
    std::_Exit(code);
  }
  return code;
}

}  // namespace

int native_main(int argc, char** argv) {
  auto reports = report::start_client(config::setting("REPORT_DSN"), report::release_name());
  if (!reports) {
    std::cerr << reports.error() << std::endl;
    return 101;
  }
  // The buses' answers need not hold up the window.
  std::thread(power::keep_awake).detach();
  auto code = run(argc, argv, *reports);
  if (!code) {
    reports->capture_fatal(code.error());
    std::cerr << code.error() << std::endl;
    reports->close();
    return 101;
  }
  return *code;
}
