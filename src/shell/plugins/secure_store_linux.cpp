// The records as items of the Secret Service's default collection (the
// user's login keyring), one per key, found by the application identifier
// and the key.
#include <libsecret/secret.h>

#include "context/app_identity.hpp"
#include "shell/plugins/secure_store.hpp"

namespace shell::plugins {
namespace {

const SecretSchema* record_schema() {
  static const SecretSchema schema = {
      "com.mervane.zevai.desktop.Record",
      SECRET_SCHEMA_NONE,
      {{"application", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"key", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

std::string take_message(GError* error, const char* otherwise) {
  if (!error) return otherwise;
  std::string text = error->message;
  g_error_free(error);
  return text;
}

class secret_service_vault : public record_vault {
 public:
  secret_service_vault(SecretService* service, std::string application_id)
      : m_service(service), m_application(std::move(application_id)) {}
  ~secret_service_vault() override { g_object_unref(m_service); }

  result<std::optional<std::string>> read(const std::string& key) override {
    GHashTable* attributes = attributes_of(key);
    GError* error = nullptr;
    gchar* value = secret_password_lookupv_sync(record_schema(), attributes, nullptr, &error);
    g_hash_table_unref(attributes);
    if (error) return fail(take_message(error, ""));
    if (!value) return std::optional<std::string>();
    std::optional<std::string> text(value);
    secret_password_free(value);
    return text;
  }

  status write(const std::string& key, const std::string& value) override {
    GHashTable* attributes = attributes_of(key);
    const std::string label = std::string(app_identity::product_name) + ": " + key;
    GError* error = nullptr;
    const gboolean stored = secret_password_storev_sync(record_schema(), attributes, SECRET_COLLECTION_DEFAULT,
                                                        label.c_str(), value.c_str(), nullptr, &error);
    g_hash_table_unref(attributes);
    if (!stored) return fail(take_message(error, "the item was not stored"));
    return ok_status();
  }

  status erase(const std::string& key) override {
    GHashTable* attributes = attributes_of(key);
    GError* error = nullptr;
    secret_password_clearv_sync(record_schema(), attributes, nullptr, &error);
    g_hash_table_unref(attributes);
    if (error) return fail(take_message(error, ""));
    return ok_status();
  }

 private:
  // The hash table borrows the texts, which outlive each call.
  GHashTable* attributes_of(const std::string& key) const {
    GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(attributes, const_cast<char*>("application"), const_cast<char*>(m_application.c_str()));
    g_hash_table_insert(attributes, const_cast<char*>("key"), const_cast<char*>(key.c_str()));
    return attributes;
  }

  SecretService* m_service;  // keeps the session with the service open
  std::string m_application;
};

}  // namespace

result<std::unique_ptr<record_vault>> open_system_vault(const std::string& application_id) {
  GError* error = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
  if (!service) return fail("no Secret Service: " + take_message(error, "unknown reason"));
  // The records go to the default collection; without one, storing would
  // have nowhere to go.
  SecretCollection* collection =
      secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
  if (!collection) {
    g_object_unref(service);
    return fail(take_message(error, "the Secret Service has no default collection"));
  }
  if (secret_collection_get_locked(collection)) {
    GList* objects = g_list_append(nullptr, collection);
    GList* unlocked = nullptr;
    secret_service_unlock_sync(service, objects, nullptr, &unlocked, &error);
    const bool opened = unlocked != nullptr;
    g_list_free(objects);
    g_list_free_full(unlocked, g_object_unref);
    if (!opened) {
      g_object_unref(collection);
      g_object_unref(service);
      return fail("the default collection stays locked: " + take_message(error, "the unlock was dismissed"));
    }
    if (error) g_error_free(error);
  }
  g_object_unref(collection);
  return std::unique_ptr<record_vault>(std::make_unique<secret_service_vault>(service, application_id));
}

}  // namespace shell::plugins
