// The records as items of the Secret Service's default collection (the
// user's login keyring), one per key, found by the application identifier
// and the key.
#include <libsecret/secret.h>

#include "context/app_identity.hpp"
#include "shell/gtk/glib_ptr.hpp"
#include "shell/plugins/secure_store.hpp"

namespace shell::plugins {
namespace {

using shell::gtk::glib_error;
using shell::gtk::glib_ptr;
using shell::gtk::gobject_ptr;
using attributes_ptr = glib_ptr<GHashTable, g_hash_table_unref>;
using secret_text = glib_ptr<gchar, secret_password_free>;

void free_objects(GList* objects) { g_list_free_full(objects, g_object_unref); }
using object_list = glib_ptr<GList, free_objects>;

const SecretSchema* record_schema() {
  static const SecretSchema schema = {"com.mervane.zevai.desktop.Record",
                                      SECRET_SCHEMA_NONE,
                                      {{"application", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"key", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {nullptr, {}}},
                                      0,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr};
  return &schema;
}

class secret_service_vault : public record_vault {
 public:
  secret_service_vault(gobject_ptr<SecretService> service, std::string application_id)
      : m_service(std::move(service)), m_application(std::move(application_id)) {}

  result<std::optional<std::string>> read(const std::string& key) override {
    glib_error error;
    secret_text value(secret_password_lookupv_sync(record_schema(), attributes_of(key).get(),
                                                   nullptr, error.out()));
    if (error) return fail(error.message_or(""));
    if (!value) return std::optional<std::string>();
    return std::optional<std::string>(value.get());
  }

  status write(const std::string& key, const std::string& value) override {
    const std::string label = std::string(app_identity::product_name) + ": " + key;
    glib_error error;
    const gboolean stored = secret_password_storev_sync(record_schema(), attributes_of(key).get(),
                                                        SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                        value.c_str(), nullptr, error.out());
    if (!stored) return fail(error.message_or("the item was not stored"));
    return ok_status();
  }

  status erase(const std::string& key) override {
    glib_error error;
    secret_password_clearv_sync(record_schema(), attributes_of(key).get(), nullptr, error.out());
    if (error) return fail(error.message_or(""));
    return ok_status();
  }

 private:
  // The hash table borrows the texts, which outlive each call.
  attributes_ptr attributes_of(const std::string& key) const {
    attributes_ptr attributes(g_hash_table_new(g_str_hash, g_str_equal));
    g_hash_table_insert(attributes.get(), const_cast<char*>("application"),
                        const_cast<char*>(m_application.c_str()));
    g_hash_table_insert(attributes.get(), const_cast<char*>("key"), const_cast<char*>(key.c_str()));
    return attributes;
  }

  gobject_ptr<SecretService> m_service;  // keeps the session with the service open
  std::string m_application;
};

}  // namespace

result<std::unique_ptr<record_vault>> open_system_vault(const std::string& application_id) {
  glib_error error;
  gobject_ptr<SecretService> service(
      secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, error.out()));
  if (!service)
    return fail("no Secret Service: " + std::string(error.message_or("unknown reason")));
  // The records go to the default collection; without one, storing would
  // have nowhere to go.
  gobject_ptr<SecretCollection> collection(secret_collection_for_alias_sync(
      service.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, error.out()));
  if (!collection) return fail(error.message_or("the Secret Service has no default collection"));
  if (secret_collection_get_locked(collection.get())) {
    // The list borrows the collection.
    glib_ptr<GList, g_list_free> objects(g_list_append(nullptr, collection.get()));
    GList* unlocked_out = nullptr;
    secret_service_unlock_sync(service.get(), objects.get(), nullptr, &unlocked_out, error.out());
    const object_list unlocked(unlocked_out);
    if (!unlocked) {
      return fail("the default collection stays locked: " +
                  std::string(error.message_or("the unlock was dismissed")));
    }
  }
  return std::unique_ptr<record_vault>(
      std::make_unique<secret_service_vault>(std::move(service), application_id));
}

}  // namespace shell::plugins
