#include "shell/gtk/gtk_app.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <random>

#include "shell/core/ipc_message.hpp"
#include "shell/core/ui_thread_check.hpp"
#include "shell/gtk/gtk_asset_scheme.hpp"
#include "shell/gtk/gtk_window.hpp"

namespace shell::gtk {
namespace {

constexpr const char* ipc_handler_name = "zeva_ipc";
constexpr const char* close_requested_event = "window://close-requested";

std::string random_token() {
  std::random_device device;
  static constexpr char hex[] = "0123456789abcdef";
  std::string token;
  for (int i = 0; i < 32; ++i) token.push_back(hex[device() % 16]);
  return token;
}

bool on_asset_origin(const char* uri) {
  if (!uri) return false;
  const std::string_view text(uri);
  const std::string_view origin(asset_origin);
  return text.starts_with(origin) && (text.size() == origin.size() || text[origin.size()] == '/');
}

// A page reply held until its call settles; released on the main thread.
struct pending_reply {
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  ~pending_reply() {
    expect_ui_thread("a page reply's release");
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  }
};

}  // namespace

struct window_binding;

class backend {
 public:
  backend(app_handle& app, const command_router& router, app_config config)
      : m_app(app), m_router(router), m_config(std::move(config)), m_token(random_token()) {}

  ~backend() {
    if (m_context) g_object_unref(m_context);
  }

  status open_windows();
  int run() {
    gtk_main();
    return m_exit_code;
  }
  void exit(int code) {
    expect_ui_thread("the event loop's end");
    m_exit_code = code;
    gtk_main_quit();
  }

  app_handle& m_app;
  const command_router& m_router;
  app_config m_config;
  asset_source m_assets;  // what the asset scheme serves, for the context's life
  std::string m_token;
  WebKitWebContext* m_context = nullptr;
  std::vector<std::unique_ptr<window_binding>> m_bindings;
  int m_open_windows = 0;
  int m_exit_code = 0;
  WebKitWebView* m_automation_view = nullptr;
};

struct window_binding {
  backend* owner;
  std::shared_ptr<gtk_window> window;
};

namespace {

// The answer goes to the window's page on the main thread, after the lines
// pushed to that page before it; an answer that comes after the window is
// gone is dropped.
void settle_reply(const std::shared_ptr<main_thread>& main, const std::shared_ptr<gtk_window>& window,
                  WebKitScriptMessageReply* reply, JSCValue* message, responder::settle_fn& out) {
  webkit_script_message_reply_ref(reply);
  auto* held = new pending_reply{reply, JSC_CONTEXT(g_object_ref(jsc_value_get_context(message)))};
  std::shared_ptr<pending_reply> holder(held, [main](pending_reply* p) {
    if (main->is_current()) {
      delete p;
    } else {
      main->post([p] { delete p; });
    }
  });
  out = [holder, view = std::weak_ptr<gtk_window>(window)](bool ok, std::string payload) {
    auto deliver = [holder, view, ok, payload = std::move(payload)] {
      expect_ui_thread("a page reply");
      auto open = view.lock();
      if (!open || !open->view()) return;
      const std::string envelope = ipc_reply(ok, payload);
      JSCValue* value = jsc_value_new_string(holder->context, envelope.c_str());
      webkit_script_message_reply_return_value(holder->reply, value);
      g_object_unref(value);
    };
    if (auto open = view.lock()) open->after_pushed(std::move(deliver));
  };
}

gboolean on_ipc_message(WebKitUserContentManager*, JSCValue* message,
                        WebKitScriptMessageReply* reply, gpointer data) {
  expect_ui_thread("a page call");
  auto* binding = static_cast<window_binding*>(data);
  backend& b = *binding->owner;
  WebKitWebView* view = binding->window->view();
  auto refuse = [&](const char* text) {
    const std::string envelope = ipc_reply(false, text);
    JSCValue* value = jsc_value_new_string(jsc_value_get_context(message), envelope.c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
    return TRUE;
  };
  // The handler is visible to every frame of the view and is not told which
  // one sent the message: the token, held only by the bridge in the top
  // document of the asset origin, is what proves the sender. A sub-frame
  // (the sandboxed analytics frame) never gets the bridge or the token.
  if (!view || !on_asset_origin(webkit_web_view_get_uri(view)) || !jsc_value_is_string(message)) {
    return refuse("IPC calls are accepted only from the application's own page");
  }
  char* text = jsc_value_to_string(message);
  auto request = parse_ipc_message(text ? text : "");
  g_free(text);
  if (!request || request->token != b.m_token) {
    return refuse("IPC calls are accepted only from the application's own page");
  }
  invocation call;
  call.command = std::move(request->command);
  call.args = std::move(request->args);
  call.bytes_payload = request->bytes_payload;
  call.window_label = binding->window->label();
  responder::settle_fn settle;
  settle_reply(b.m_app.main_handle(), binding->window, reply, message, settle);
  call.reply = responder(call.command, std::move(settle));
  b.m_router.dispatch(std::move(call), b.m_app);
  return TRUE;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
  }
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      on_asset_origin(webkit_uri_request_get_uri(request))) {
    webkit_policy_decision_use(decision);
  } else {
    webkit_policy_decision_ignore(decision);
  }
  return TRUE;
}

gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
  auto* binding = static_cast<window_binding*>(data);
  backend& b = *binding->owner;
  const std::string& label = binding->window->label();
  if (b.m_app.events().is_listened(close_requested_event, label)) {
    b.m_app.emit(close_requested_event, "null");
    return TRUE;
  }
  return FALSE;
}

// A new document in the window: the listeners the page before it recorded
// went with it (the page keeps its own callbacks, which a reload drops).
void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto* binding = static_cast<window_binding*>(data);
  binding->owner->m_app.events().forget_window(binding->window->label());
}

void on_destroy(GtkWidget*, gpointer data) {
  auto* binding = static_cast<window_binding*>(data);
  backend& b = *binding->owner;
  binding->window->forget_widgets();
  b.m_app.remove_window(binding->window->label());
  if (--b.m_open_windows == 0) b.exit(b.m_exit_code);
}

WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer data) {
  return static_cast<backend*>(data)->m_automation_view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto* b = static_cast<backend*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, b->m_config.application_name.c_str());
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), b);
}

}  // namespace

status backend::open_windows() {
  expect_ui_thread("the windows' opening");
  if (!m_config.assets) return fail("no asset table");
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", m_config.data_directory.c_str(), "base-cache-directory",
      m_config.cache_directory.c_str(), nullptr);
  m_context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data, nullptr));
  g_object_unref(data);
  m_assets = {m_config.assets, m_config.document_policy, &m_app.handoffs()};
  register_asset_scheme(m_context, m_assets);
  if (m_config.automation) {
    webkit_web_context_set_automation_allowed(m_context, TRUE);
    g_signal_connect(m_context, "automation-started", G_CALLBACK(on_automation_started), this);
  }

  GtkSettings* gtk_settings = gtk_settings_get_default();
  if (gtk_settings) g_object_set(gtk_settings, "gtk-application-prefer-dark-theme", FALSE, nullptr);

  for (const auto& config : m_config.windows) {
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    static const gchar* const allowed[] = {"app://localhost/*", nullptr};
    WebKitUserScript* bridge = webkit_user_script_new(
        bridge_script(m_token, ipc_handler_name).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowed, nullptr);
    webkit_user_content_manager_add_script(content, bridge);
    webkit_user_script_unref(bridge);
    for (const auto& text : m_config.page_scripts) {
      WebKitUserScript* script = webkit_user_script_new(
          text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
          WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
      webkit_user_content_manager_add_script(content, script);
      webkit_user_script_unref(script);
    }
    if (!webkit_user_content_manager_register_script_message_handler_with_reply(
            content, ipc_handler_name, nullptr)) {
      g_object_unref(content);
      return fail("the IPC message handler cannot be registered");
    }

    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_enable_developer_extras(settings, m_config.developer_tools);
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, m_config.developer_tools);
    const bool automated = m_config.automation && config.label == "main";
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", m_context,
                                              "user-content-manager", content, "settings", settings,
                                              "is-controlled-by-automation", automated, nullptr));
    g_object_unref(settings);
    g_object_unref(content);
    const GdkRGBA white{1.0, 1.0, 1.0, 1.0};
    webkit_web_view_set_background_color(view, &white);

    GtkWidget* toplevel = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(toplevel), config.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(toplevel), config.width, config.height);
    gtk_widget_set_size_request(toplevel, config.resizable ? -1 : config.width,
                                config.resizable ? -1 : config.height);
    gtk_window_set_resizable(GTK_WINDOW(toplevel), config.resizable);
    gtk_container_add(GTK_CONTAINER(toplevel), GTK_WIDGET(view));
    gtk_widget_show(GTK_WIDGET(view));

    auto window = std::make_shared<gtk_window>(config.label, m_app.main(), toplevel, view);
    auto binding = std::make_unique<window_binding>(window_binding{this, window});
    g_signal_connect(content, "script-message-with-reply-received::zeva_ipc",
                     G_CALLBACK(on_ipc_message), binding.get());
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), binding.get());
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), binding.get());
    g_signal_connect(toplevel, "delete-event", G_CALLBACK(on_delete_event), binding.get());
    g_signal_connect(toplevel, "destroy", G_CALLBACK(on_destroy), binding.get());
    if (automated) m_automation_view = view;

    m_app.add_window(window);
    m_bindings.push_back(std::move(binding));
    ++m_open_windows;

    const std::string uri = std::string(asset_origin) + config.start_path;
    webkit_web_view_load_uri(view, uri.c_str());
    if (config.visible) gtk_widget_show(toplevel);
  }
  return ok_status();
}

gtk_app::gtk_app(app_handle& app, const command_router& router, app_config config)
    : m_backend(std::make_unique<backend>(app, router, std::move(config))) {}

gtk_app::~gtk_app() = default;

status gtk_app::open_windows() { return m_backend->open_windows(); }
int gtk_app::run() { return m_backend->run(); }
void gtk_app::exit(int code) { m_backend->exit(code); }

void gtk_app::hide_windows() {
  expect_ui_thread("the windows' hiding");
  for (const auto& binding : m_backend->m_bindings) {
    if (GtkWidget* toplevel = binding->window->toplevel()) gtk_widget_hide(toplevel);
  }
  if (GdkDisplay* display = gdk_display_get_default()) gdk_display_flush(display);
}

}  // namespace shell::gtk
