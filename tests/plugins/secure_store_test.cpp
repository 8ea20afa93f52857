#include <gtest/gtest.h>

#include <map>

#include "plugin_router.hpp"
#include "shell/plugins/secure_store.hpp"
#include "test_app.hpp"

namespace {

using namespace shell::plugins;

// A vault over a map that outlives the store, as the desktop's store
// outlives a run; `broken` makes every call fail.
struct shared_records {
  std::map<std::string, std::string> records;
  bool broken = false;
  int opened = 0;
};

class map_vault : public record_vault {
 public:
  explicit map_vault(shared_records& s) : m_s(s) {}
  result<std::optional<std::string>> read(const std::string& key) override {
    if (m_s.broken) return fail("the service went away");
    auto found = m_s.records.find(key);
    if (found == m_s.records.end()) return std::optional<std::string>();
    return std::optional<std::string>(found->second);
  }
  status write(const std::string& key, const std::string& value) override {
    if (m_s.broken) return fail("the service went away");
    m_s.records[key] = value;
    return ok_status();
  }
  status erase(const std::string& key) override {
    if (m_s.broken) return fail("the service went away");
    m_s.records.erase(key);
    return ok_status();
  }

 private:
  shared_records& m_s;
};

vault_opener opener_of(shared_records& s) {
  return [&s]() -> result<std::unique_ptr<record_vault>> {
    ++s.opened;
    return std::unique_ptr<record_vault>(std::make_unique<map_vault>(s));
  };
}

vault_opener no_vault(int& tries) {
  return [&tries]() -> result<std::unique_ptr<record_vault>> {
    ++tries;
    return fail("no Secret Service");
  };
}

TEST(secure_store, records_outlive_the_store_in_the_vault) {
  shared_records desktop;
  {
    secure_store store(opener_of(desktop));
    EXPECT_TRUE(store.init());
    ASSERT_TRUE(store.insert("accessToken", "token-1").ok());
    ASSERT_TRUE(store.insert("device", "device-1").ok());
    ASSERT_TRUE(store.insert("accessToken", "token-2").ok());
  }
  secure_store next_run(opener_of(desktop));
  EXPECT_EQ(*next_run.get("accessToken"), std::optional<std::string>("token-2"));
  EXPECT_EQ(*next_run.get("device"), std::optional<std::string>("device-1"));
  ASSERT_TRUE(next_run.remove("accessToken").ok());
  EXPECT_EQ(*next_run.get("accessToken"), std::nullopt);
  EXPECT_TRUE(next_run.remove("accessToken").ok()) << "removing an absent record";
  EXPECT_EQ(desktop.opened, 2) << "one opening per run, also when a record call comes first";
}

TEST(secure_store, without_a_vault_records_live_in_memory_for_the_run) {
  int tries = 0;
  secure_store store(no_vault(tries));
  EXPECT_EQ(*store.get("device"), std::nullopt);
  EXPECT_FALSE(store.init());
  ASSERT_TRUE(store.insert("device", "device-1").ok());
  EXPECT_EQ(*store.get("device"), std::optional<std::string>("device-1"));
  ASSERT_TRUE(store.remove("device").ok());
  EXPECT_EQ(*store.get("device"), std::nullopt);
  EXPECT_FALSE(store.init());
  EXPECT_EQ(tries, 1) << "the desktop is asked once per run";

  secure_store next_run(no_vault(tries));
  ASSERT_TRUE(next_run.insert("device", "device-2").ok());
  secure_store third_run(no_vault(tries));
  EXPECT_EQ(*third_run.get("device"), std::nullopt);
}

TEST(secure_store, failures_of_the_vault_are_reported_not_hidden_in_memory) {
  shared_records desktop;
  secure_store store(opener_of(desktop));
  ASSERT_TRUE(store.init());
  ASSERT_TRUE(store.insert("device", "device-1").ok());
  desktop.broken = true;
  struct {
    status outcome;
    const char* text;
  } cases[] = {
      {[&]() -> status {
         auto r = store.get("device");
         return r ? ok_status() : status(std::move(r).take_failure());
       }(),
       "Failed to read the credential store: the service went away"},
      {store.insert("device", "device-2"),
       "Failed to write to the credential store: the service went away"},
      {store.remove("device"), "Failed to delete from the credential store: the service went away"},
  };
  for (const auto& c : cases) {
    ASSERT_FALSE(c.outcome.ok());
    EXPECT_EQ(c.outcome.error(), c.text);
  }
  desktop.broken = false;
  EXPECT_EQ(*store.get("device"), std::optional<std::string>("device-1"));
}

struct store_commands : ::testing::Test {
  test_support::test_app t;
  shell::command_router router;
  shared_records desktop;
  void SetUp() override {
    test_support::install_plugin(router, t.app, secure_store_plugin(opener_of(desktop)));
  }
};

TEST_F(store_commands, answer_as_the_page_expects) {
  EXPECT_EQ(t.call(router, "plugin:secure-store|init").payload, R"({"persistent":true})");
  EXPECT_EQ(t.call(router, "plugin:secure-store|get", {{"key", "accessToken"}}).payload, "null");
  auto inserted = t.call(router, "plugin:secure-store|insert",
                         {{"key", "accessToken"}, {"value", "a\"b\\c é"}});
  EXPECT_TRUE(inserted.ok);
  EXPECT_EQ(inserted.payload, "null");
  EXPECT_EQ(t.call(router, "plugin:secure-store|get", {{"key", "accessToken"}}).payload,
            R"("a\"b\\c é")");
  EXPECT_EQ(t.call(router, "plugin:secure-store|delete", {{"key", "accessToken"}}).payload, "null");
  EXPECT_TRUE(desktop.records.empty());
}

TEST_F(store_commands, reject_bad_arguments_with_their_texts) {
  struct {
    const char* command;
    nlohmann::json args;
    const char* text;
  } cases[] = {
      {"plugin:secure-store|get", nlohmann::json::object(),
       "invalid args `key` for command `plugin:secure-store|get`: "
       "command plugin:secure-store|get missing required key key"},
      {"plugin:secure-store|insert",
       {{"key", "device"}},
       "invalid args `value` for command `plugin:secure-store|insert`: "
       "command plugin:secure-store|insert missing required key value"},
      {"plugin:secure-store|get", {{"key", ""}}, "Invalid record key: the key is empty"},
      {"plugin:secure-store|insert",
       {{"key", ""}, {"value", "x"}},
       "Invalid record key: the key is empty"},
      {"plugin:secure-store|delete", {{"key", ""}}, "Invalid record key: the key is empty"},
  };
  for (const auto& c : cases) {
    auto answer = t.call(router, c.command, c.args);
    EXPECT_FALSE(answer.ok) << c.command;
    EXPECT_EQ(answer.payload, c.text);
  }
  auto wrong_type = t.call(router, "plugin:secure-store|insert", {{"key", "device"}, {"value", 5}});
  EXPECT_FALSE(wrong_type.ok);
  EXPECT_EQ(wrong_type.payload.rfind(
                "invalid args `value` for command `plugin:secure-store|insert`: ", 0),
            0u)
      << wrong_type.payload;
  EXPECT_TRUE(desktop.records.empty());
}

}  // namespace
