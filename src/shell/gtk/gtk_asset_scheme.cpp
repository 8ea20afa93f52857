#include "shell/gtk/gtk_asset_scheme.hpp"

#include "shell/core/ui_thread_check.hpp"

#include <string>

#include "shell/core/asset_request.hpp"
#include "shell/gtk/gtk_app.hpp"

namespace shell::gtk {
namespace {

void free_body(gpointer body) { delete static_cast<std::string*>(body); }

void refuse(WebKitURISchemeRequest* request, const char* text) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, text);
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

// Whether the request comes from a page of the asset origin itself.
bool from_own_page(WebKitURISchemeRequest* request) {
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  const char* uri = view ? webkit_web_view_get_uri(view) : nullptr;
  if (!uri) return false;
  const std::string_view text(uri), origin(asset_origin);
  return text.starts_with(origin) && (text.size() == origin.size() || text[origin.size()] == '/');
}

// The bytes of a one-shot path, as they are, with no copy: the response's
// stream owns them and frees them once it has been read.
void answer_once(WebKitURISchemeRequest* request, one_shot_bytes& handoffs, std::string_view path) {
  auto bytes = from_own_page(request) ? handoffs.take(path) : std::nullopt;
  if (!bytes) return refuse(request, "no such bytes");
  auto* body = new std::string(std::move(*bytes));
  const auto size = static_cast<gint64>(body->size());
  GBytes* held = g_bytes_new_with_free_func(body->data(), body->size(), free_body, body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(held);
  g_bytes_unref(held);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
  g_object_unref(stream);
  webkit_uri_scheme_response_set_content_type(response, "application/octet-stream");
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", "application/octet-stream");
  soup_message_headers_append(headers, "Content-Length", std::to_string(size).c_str());
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

void answer(WebKitURISchemeRequest* request, gpointer data) {
  expect_ui_thread("an asset request");
  const auto& source = *static_cast<const asset_source*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  if (path && source.handoffs && std::string_view(path).starts_with(one_shot_bytes::prefix)) {
    return answer_once(request, *source.handoffs, path);
  }
  auto served = serve_asset(*source.assets, path ? path : "");
  if (!served) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, served.error().c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  std::string policy;
  if (served->mime.starts_with("text/html") && source.document_policy) policy = source.document_policy(served->path, served->body);
  auto* body = new std::string(std::move(served->body));
  const auto size = static_cast<gint64>(body->size());
  GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(), free_body, body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
  g_object_unref(stream);
  const std::string mime(served->mime);
  webkit_uri_scheme_response_set_content_type(response, mime.c_str());
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  // The page's code may also run in the sandboxed analytics frame, whose
  // opaque origin loads module scripts by CORS; the code is no secret, and
  // documents are never readable so.
  const bool shared_code = served->mime == "text/javascript";
  if (!policy.empty() || shared_code) {
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    if (!policy.empty()) soup_message_headers_append(headers, "Content-Security-Policy", policy.c_str());
    if (shared_code) soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
    soup_message_headers_append(headers, "Content-Type", mime.c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  }
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context, const asset_source& source) {
  webkit_web_context_register_uri_scheme(context, "app", answer, const_cast<asset_source*>(&source), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "app");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "app");
}

}  // namespace shell::gtk
