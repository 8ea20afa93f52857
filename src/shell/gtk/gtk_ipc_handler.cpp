#include "shell/gtk/gtk_ipc_handler.hpp"

#include <optional>
#include <random>
#include <string_view>

#include "shell/core/ipc_accept.hpp"
#include "shell/core/ui_thread_check.hpp"
#include "shell/gtk/glib_ptr.hpp"

namespace shell::gtk {
namespace {

using reply_ptr = glib_ptr<WebKitScriptMessageReply, webkit_script_message_reply_unref>;

// A page reply held until its call settles; released on the main thread.
struct pending_reply {
  reply_ptr reply;
  gobject_ptr<JSCContext> context;
  ~pending_reply() { expect_ui_thread("a page reply's release"); }
};

void return_envelope(WebKitScriptMessageReply* reply, JSCContext* context, bool ok,
                     std::string_view payload) {
  // Handed over as bytes of a known size: JavaScriptCore reads them about ten
  // times faster than a C string of the same text.
  auto* envelope = new std::string(ipc_reply(ok, payload));
  gbytes_ptr bytes(g_bytes_new_with_free_func(
      envelope->data(), envelope->size(),
      [](gpointer text) { delete static_cast<std::string*>(text); }, envelope));
  gobject_ptr<JSCValue> value(jsc_value_new_string_from_bytes(context, bytes.get()));
  webkit_script_message_reply_return_value(reply, value.get());
}

// The answer goes to the window's page on the main thread, after the lines
// pushed to that page before it; an answer that comes after the window is
// gone is dropped.
responder::settle_fn settle_reply(const std::shared_ptr<main_thread>& main,
                                  const std::shared_ptr<gtk_window>& window,
                                  WebKitScriptMessageReply* reply, JSCValue* message) {
  auto* held = new pending_reply{
      reply_ptr(webkit_script_message_reply_ref(reply)),
      gobject_ptr<JSCContext>(JSC_CONTEXT(g_object_ref(jsc_value_get_context(message))))};
  std::shared_ptr<pending_reply> holder(held, [main](pending_reply* p) {
    if (main->is_current()) {
      delete p;
    } else {
      main->post([p] { delete p; });
    }
  });
  return [holder, view = std::weak_ptr<gtk_window>(window)](bool ok, std::string payload) {
    auto deliver = [holder, view, ok, payload = std::move(payload)] {
      expect_ui_thread("a page reply");
      auto open = view.lock();
      if (!open || !open->view()) return;
      return_envelope(holder->reply.get(), holder->context.get(), ok, payload);
    };
    if (auto open = view.lock()) open->after_pushed(std::move(deliver));
  };
}

gboolean on_ipc_message(WebKitUserContentManager*, JSCValue* message,
                        WebKitScriptMessageReply* reply, gpointer data) {
  expect_ui_thread("a page call");
  auto& endpoint = *static_cast<ipc_endpoint*>(data);
  WebKitWebView* view = endpoint.window->view();
  const char* page_uri = view ? webkit_web_view_get_uri(view) : nullptr;
  glib_text text;
  std::optional<std::string_view> message_text;
  if (jsc_value_is_string(message)) {
    text.reset(jsc_value_to_string(message));
    message_text = text ? text.get() : "";
  }
  auto request = accept_ipc_call(page_uri ? page_uri : "", message_text, endpoint.token);
  if (!request) {
    return_envelope(reply, jsc_value_get_context(message), false, request.error());
    return TRUE;
  }
  invocation call;
  call.command = std::move(request->command);
  call.args = std::move(request->args);
  call.bytes_payload = request->bytes_payload;
  call.window_label = endpoint.window->label();
  call.reply = responder(call.command,
                         settle_reply(endpoint.app.main_handle(), endpoint.window, reply, message));
  endpoint.router.dispatch(std::move(call), endpoint.app);
  return TRUE;
}

}  // namespace

std::string new_ipc_token() {
  std::random_device device;
  static constexpr char hex[] = "0123456789abcdef";
  std::string token;
  for (int i = 0; i < 32; ++i) token.push_back(hex[device() % 16]);
  return token;
}

status register_ipc_handler(WebKitUserContentManager* content) {
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(
          content, ipc_handler_name, nullptr)) {
    return fail("the IPC message handler cannot be registered");
  }
  return ok_status();
}

void connect_ipc_handler(WebKitUserContentManager* content, ipc_endpoint& endpoint) {
  const std::string signal = std::string("script-message-with-reply-received::") + ipc_handler_name;
  g_signal_connect(content, signal.c_str(), G_CALLBACK(on_ipc_message), &endpoint);
}

}  // namespace shell::gtk
