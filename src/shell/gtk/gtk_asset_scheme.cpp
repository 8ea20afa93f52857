#include "shell/gtk/gtk_asset_scheme.hpp"

#include <string>

#include "shell/core/asset_request.hpp"
#include "shell/core/page_origin.hpp"
#include "shell/core/ui_thread_check.hpp"
#include "shell/gtk/glib_ptr.hpp"

namespace shell::gtk {
namespace {

void free_body(gpointer body) { delete static_cast<std::string*>(body); }

void refuse(WebKitURISchemeRequest* request, const char* text) {
  glib_ptr<GError, g_error_free> error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, text));
  webkit_uri_scheme_request_finish_error(request, error.get());
}

// Whether the request comes from a view that shows the page.
bool from_own_page(WebKitURISchemeRequest* request) {
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  const char* uri = view ? webkit_web_view_get_uri(view) : nullptr;
  return uri && on_page_origin(uri);
}

// A response whose stream owns `body` and frees it once it has been read.
gobject_ptr<WebKitURISchemeResponse> response_of(std::string body) {
  auto* owned = new std::string(std::move(body));
  const auto size = static_cast<gint64>(owned->size());
  gbytes_ptr bytes(g_bytes_new_with_free_func(owned->data(), owned->size(), free_body, owned));
  gobject_ptr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
  return gobject_ptr<WebKitURISchemeResponse>(webkit_uri_scheme_response_new(stream.get(), size));
}

// The bytes of a one-shot path, as they are, with no copy: the response's
// stream owns them and frees them once it has been read.
void answer_once(WebKitURISchemeRequest* request, one_shot_bytes& handoffs, std::string_view path) {
  auto bytes = from_own_page(request) ? handoffs.take(path) : std::nullopt;
  if (!bytes) return refuse(request, "no such bytes");
  const std::string size = std::to_string(bytes->size());
  auto response = response_of(std::move(*bytes));
  webkit_uri_scheme_response_set_content_type(response.get(), "application/octet-stream");
  webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", "application/octet-stream");
  soup_message_headers_append(headers, "Content-Length", size.c_str());
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  // Readable by the page alone, also from a development server's origin.
  const std::string reader(page_origin());
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", reader.c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void answer(WebKitURISchemeRequest* request, gpointer data) {
  expect_ui_thread("an asset request");
  const auto& source = *static_cast<const asset_source*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  if (path && source.handoffs && std::string_view(path).starts_with(one_shot_bytes::prefix)) {
    return answer_once(request, *source.handoffs, path);
  }
  auto served = serve_asset(source.assets, path ? path : "");
  if (!served) return refuse(request, served.error().c_str());
  std::string policy;
  if (served->mime.starts_with("text/html") && source.document_policy)
    policy = source.document_policy(served->path, served->body);
  auto response = response_of(std::move(served->body));
  const std::string mime(served->mime);
  webkit_uri_scheme_response_set_content_type(response.get(), mime.c_str());
  webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
  // The page's code may also run in the sandboxed analytics frame, whose
  // opaque origin loads module scripts by CORS; the code is no secret, and
  // documents are never readable so.
  const bool shared_code = served->mime == "text/javascript";
  if (!policy.empty() || shared_code) {
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    if (!policy.empty())
      soup_message_headers_append(headers, "Content-Security-Policy", policy.c_str());
    if (shared_code) soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
    soup_message_headers_append(headers, "Content-Type", mime.c_str());
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
  }
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context, const asset_source& source) {
  webkit_web_context_register_uri_scheme(context, "app", answer, const_cast<asset_source*>(&source),
                                         nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "app");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "app");
}

}  // namespace shell::gtk
