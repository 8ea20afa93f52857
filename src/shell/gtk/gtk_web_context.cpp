#include "shell/gtk/gtk_web_context.hpp"

namespace shell::gtk {

gobject_ptr<WebKitWebContext> make_web_context(const std::string& data_directory,
                                               const std::string& cache_directory,
                                               const asset_source& assets) {
  gobject_ptr<WebKitWebsiteDataManager> data(
      webkit_website_data_manager_new("base-data-directory", data_directory.c_str(),
                                      "base-cache-directory", cache_directory.c_str(), nullptr));
  gobject_ptr<WebKitWebContext> context(WEBKIT_WEB_CONTEXT(
      g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data.get(), nullptr)));
  register_asset_scheme(context.get(), assets);
  return context;
}

}  // namespace shell::gtk
