/*
 * Tests the updater from version ordering, manifest parsing and signature checks up to the full
 * check, download and install commands. The network tests run a real HTTPS server in a child
 * process, with certificates and key pairs made afresh under a temporary directory. A test
 * publishes a manifest, checks to get a handle for the offered update, then downloads and installs
 * through that handle. The installed program's bytes are compared afterwards, so a refused update
 * is seen to leave them alone.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sodium.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <thread>

#include "plugin_router.hpp"
#include "shell/plugins/https_fetch.hpp"
#include "shell/plugins/minisign.hpp"
#include "shell/plugins/resources.hpp"
#include "shell/plugins/semver.hpp"
#include "shell/plugins/update_manifest.hpp"
#include "shell/plugins/updater.hpp"
#include "test_app.hpp"
#include "test_env.hpp"

namespace {

using namespace shell::plugins;
namespace fs = std::filesystem;

// Reads the bytes unchanged, so programs can be compared as strings. A file that cannot be opened
// reads as empty.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void write_file(const fs::path& path, const std::string& text) {
  // The temporary stream closes at the end of the statement, so the bytes are written before the
  // server or the signing tool opens the file.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string base64(const std::string& bytes) {
  // The length macro counts a terminating zero, which is cut off again below: three bytes need 5
  // characters here and leave 4.
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);
  return out;
}

// The fatal assertion returns from this helper only; the caller carries on with the failure
// recorded.
void run(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

TEST(semver, orders_by_precedence) {
  // Each entry must rank below the next. Numbers compare as numbers, so beta.2 comes before
  // beta.11 and 0.2.2 before 0.2.10; a numeric part ranks below a text one, and a pre-release
  // below its release.
  const char* ascending[] = {"0.2.1",      "0.2.2-alpha",  "0.2.2-alpha.1", "0.2.2-alpha.beta",
                             "0.2.2-beta", "0.2.2-beta.2", "0.2.2-beta.11", "0.2.2-rc.1",
                             "0.2.2",      "0.2.10",       "0.10.0",        "1.0.0"};
  for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
    auto a = parse_semver(ascending[i]), b = parse_semver(ascending[i + 1]);
    ASSERT_TRUE(a && b) << ascending[i] << " " << ascending[i + 1];
    EXPECT_TRUE(compare(*a, *b) < 0) << ascending[i] << " < " << ascending[i + 1];
    // The swapped comparison catches an ordering that is not symmetric.
    EXPECT_TRUE(compare(*b, *a) > 0);
  }
  // A leading v is accepted and build metadata does not affect the order.
  EXPECT_TRUE(compare(*parse_semver("v0.2.2+build.7"), *parse_semver("0.2.2")) == 0);
  // Refused are a wrong count of numbers, leading zeros, empty parts and surrounding space.
  for (const char* bad : {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.2.x", "1.2.3-", "1.2.3-01",
                          "1.2.3+", "1..3", "1.2.3-a..b", " 1.2.3"}) {
    EXPECT_FALSE(parse_semver(bad)) << bad;
  }
}

TEST(update_manifest, reads_the_platform_entry) {
  // Only the entry for the requested platform is used, and the signature text comes through as
  // written. Line breaks in the notes are kept.
  auto m = parse_update_manifest(
      R"({"version":"0.2.3","notes":"\nFixes\n","pub_date":"2026-12-01T00:00:00Z",
          "platforms":{"linux-x86_64":{"url":"https://h/p","signature":"c2ln"},"windows-x86_64":{"url":"w","signature":"s"}}})",
      "linux-x86_64");
  ASSERT_TRUE(m.ok()) << m.error();
  EXPECT_EQ(m->version, "0.2.3");
  EXPECT_EQ(m->notes, "\nFixes\n");
  EXPECT_EQ(m->pub_date, "2026-12-01T00:00:00Z");
  EXPECT_EQ(m->url, "https://h/p");
  EXPECT_EQ(m->signature, "c2ln");

  // Each row pairs a manifest with the start of its error. The number 1e999 does not fit a double
  // and counts as invalid JSON. An entry for another platform alone is not enough, and a missing
  // signature is named by its full path.
  const std::pair<const char*, const char*> bad[] = {
      {"<html>", "The update manifest is not valid JSON: "},
      {R"({"version":"1.0.0","size":1e999})", "The update manifest is not valid JSON: "},
      {"[1]", "The update manifest is not a JSON object"},
      {R"({"platforms":{}})", "The update manifest lacks the text \"version\""},
      {R"({"version":"next","platforms":{}})",
       "The update manifest's version next is not a semantic version"},
      {R"({"version":"1.0.0"})", "The update manifest lacks \"platforms\""},
      {R"({"version":"1.0.0","platforms":{"windows-x86_64":{}}})",
       "The update manifest has no entry for linux-x86_64"},
      {R"({"version":"1.0.0","platforms":{"linux-x86_64":{"url":"u"}}})",
       "The update manifest lacks the text \"platforms.linux-x86_64.signature\""},
  };
  for (const auto& [text, error] : bad) {
    auto parsed = parse_update_manifest(text, "linux-x86_64");
    ASSERT_FALSE(parsed.ok()) << text;
    // Only the start is compared, because the JSON library adds its own detail after it.
    EXPECT_EQ(parsed.error().rfind(error, 0), 0u) << parsed.error();
  }
}

// Key pairs made by the minisign tool, files served over HTTPS by a test CA.
struct update_service : ::testing::Test {
  // The process id keeps test programs that run side by side out of each other's files.
  fs::path root = fs::temp_directory_path() / ("zeva-updater-" + std::to_string(getpid()));
  fs::path www = root / "www";
  pid_t server = -1;
  int port = 0;
  std::string public_key;        // the UPDATE_PUBKEY form
  std::string other_public_key;  // of another key pair

  void SetUp() override {
    // sodium_init gives 0 the first time, 1 when it has already run and a negative number on
    // failure, so repeated fixtures pass.
    ASSERT_EQ(sodium_init() >= 0, true);
    fs::create_directories(www);
    const std::string test_dir = test_support::required_env("ZEVA_TEST_DIR");
    const std::string python = test_support::required_env("ZEVA_PYTHON");
    const std::string server_script = test_dir + "/update_server.py";
    // The server reads its certificate and key from this directory, so they must exist before it
    // starts.
    run(test_dir + "/test_ca.sh " + root.string());
    // -W leaves the secret key without a password, so signing never stops at a prompt.
    run("minisign -G -W -p " + (root / "key.pub").string() + " -s " + (root / "key.sec").string() +
        " >/dev/null");
    run("minisign -G -W -p " + (root / "other.pub").string() + " -s " +
        (root / "other.sec").string() + " >/dev/null");
    // The whole key file, its comment line included, is encoded as one text.
    public_key = base64(read_file(root / "key.pub"));
    other_public_key = base64(read_file(root / "other.pub"));

    server = fork();
    if (server == 0) {
      setpgid(0, 0);  // its own group, so that whatever the launcher starts ends with it
      execl(python.c_str(), python.c_str(), server_script.c_str(), www.c_str(),
            (root / "server.pem").c_str(), (root / "server.key").c_str(), (root / "port").c_str(),
            nullptr);
      // Reached only if execl failed. It ends the child at once, which would otherwise go on
      // running the tests as a second copy.
      _exit(127);
    }
    // The port file is the sign that the server is ready. The wait lasts at most 400 * 50 ms = 20
    // seconds.
    for (int i = 0; i < 400 && !fs::exists(root / "port"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(fs::exists(root / "port")) << "the test server did not start";
    port = std::stoi(read_file(root / "port"));
  }
  void TearDown() override {
    // The negative id signals the server's whole process group. Without the guard, a server still
    // at -1 would turn this into a signal to process 1.
    if (server > 0) {
      kill(-server, SIGTERM);
      // Reaps the child before the directory it serves is removed.
      waitpid(server, nullptr, 0);
    }
    fs::remove_all(root);
  }

  std::string base() const { return "https://127.0.0.1:" + std::to_string(port); }
  // The test CA, the one anchor the server's certificate has.
  std::string ca_file() const { return (root / "ca.pem").string(); }
  // Signs the file with the test key; `legacy` makes the plain (not
  // pre-hashed) form.
  std::string signature_of(const fs::path& file, bool legacy, const char* key = "key.sec") {
    // The signature is written beside the file, replacing an earlier one, so a later read finds
    // the form made last. The fixed trusted comment gives the tampering test a text to look for.
    const fs::path sig = file.string() + ".minisig";
    run("minisign -S " + std::string(legacy ? "-l " : "") + "-s " + (root / key).string() + " -m " +
        file.string() + " -x " + sig.string() + " -t 'zeva test' >/dev/null");
    return base64(read_file(sig));
  }
  // Replaces the manifest the updater fetches. Nothing is checked here, so tests can pair a
  // package with a wrong signature or a missing file. The platform key comes from the updater's
  // own function, so the entry matches the machine running the test.
  void publish(const std::string& version, const std::string& url, const std::string& signature) {
    nlohmann::json manifest = {
        {"version", version},
        {"notes", "Faster jobs"},
        {"pub_date", "2026-12-01T00:00:00Z"},
        {"platforms", {{update_platform(), {{"url", url}, {"signature", signature}}}}}};
    write_file(www / "version.json", manifest.dump());
  }
};

// A progress report that throws inside the transfer ends the transfer with
// the report's failure, written out and answered.
TEST_F(update_service, a_progress_report_that_throws_fails_the_download) {
  // 200000 bytes stay below the limit of 1 << 20 = 1048576, so the size limit cannot be what ends
  // the transfer.
  write_file(www / "package", std::string(200000, 'p'));
  struct row {
    bool throw_at_start;
    std::string text;
  };
  const row rows[] = {{true, "the progress report failed: no room at the start"},
                      {false, "the progress report failed: no room for a chunk"}};
  for (const auto& r : rows) {
    fetch_options options;
    options.max_bytes = 1 << 20;
    options.extra_ca_file = ca_file();
    // The chunk report throws in both rows. Getting the start's text in the first row therefore
    // shows that a failed start ends the transfer before any chunk is reported.
    options.on_start = [&](std::optional<std::uint64_t>) {
      if (r.throw_at_start) throw std::runtime_error("no room at the start");
    };
    options.on_chunk = [](std::size_t) { throw std::runtime_error("no room for a chunk"); };
    testing::internal::CaptureStderr();
    auto body = https_get(base() + "/package", options);
    // Ends the capture before the assertions, so an early return cannot leave stderr redirected.
    const std::string logged = testing::internal::GetCapturedStderr();
    ASSERT_FALSE(body.ok());
    EXPECT_EQ(body.error(), r.text);
    EXPECT_NE(logged.find(r.text), std::string::npos) << logged;
  }
}

TEST_F(update_service, signatures_of_both_forms_verify_and_others_do_not) {
  write_file(www / "package", "package bytes");
  const std::string data = "package bytes";
  auto bytes = std::span(reinterpret_cast<const unsigned char*>(data.data()), data.size());
  // False signs in the pre-hashed form and true in the plain one; both must verify with the same
  // key.
  for (bool legacy : {false, true}) {
    const std::string sig = signature_of(www / "package", legacy);
    EXPECT_TRUE(verify_minisign(bytes, sig, public_key).ok()) << legacy;
    // A signature by another key is reported as such, apart from changed data.
    auto wrong_key = verify_minisign(bytes, sig, other_public_key);
    EXPECT_EQ(wrong_key.error(), "the signature was made with another key");
    // One byte differs and the length stays the same, so only the signature can tell the two
    // apart.
    const std::string changed = "package bytez";
    auto tampered = verify_minisign(
        std::span(reinterpret_cast<const unsigned char*>(changed.data()), changed.size()), sig,
        public_key);
    EXPECT_EQ(tampered.error(), "the signature does not match the package");
  }
  // The trusted comment is signed too.
  std::string sig_file = read_file(www / "package.minisig");
  auto at = sig_file.find("zeva test");
  // Both texts are 9 characters long. The package's signature is untouched, so only the one over
  // the comment can fail.
  sig_file.replace(at, 9, "evil text");
  EXPECT_EQ(verify_minisign(bytes, base64(sig_file), public_key).error(),
            "the trusted comment's signature does not match");
  EXPECT_FALSE(verify_minisign(bytes, "", public_key).ok());
  EXPECT_FALSE(verify_minisign(bytes, "not base64!", public_key).ok());
  EXPECT_FALSE(verify_minisign(bytes, base64(sig_file), "").ok());
}

// Adds an application whose updater believes it runs version 0.2.2, with an installed program to
// replace and a 0.2.3 package on the server.
struct updater_commands : update_service {
  test_support::test_app t;
  shell::command_router router;
  fs::path installed = root / "app" / "ZEVA_AI";
  std::string old_program, new_program;
  nlohmann::json sections;

  void SetUp() override {
    update_service::SetUp();
    // A fatal failure in the base returns from the base alone; without this check the setup would
    // go on with no server or keys.
    if (HasFatalFailure()) return;
    fs::create_directories(installed.parent_path());
    // Real executables stand for the old and new programs, because install refuses a package that
    // is not one.
    fs::copy_file("/bin/true", installed);
    // A known mode, so that the installed update can be checked for the same one.
    fs::permissions(installed, fs::perms(0755));
    fs::copy_file("/bin/false", www / "ZEVA_AI-0.2.3");
    old_program = read_file(installed);
    new_program = read_file(www / "ZEVA_AI-0.2.3");
    test_support::install_plugin(router, t.app, resources_plugin());
    // The endpoints form a list of one. The address contains the port, so this can be built only
    // after the server has reported it.
    sections = {{"updater", {{"endpoints", {base() + "/version.json"}}, {"pubkey", public_key}}}};
    test_support::install_plugin(router, t.app,
                                 updater_plugin(sections, "0.2.2", installed, ca_file()));
    t.app.events().listen("update-progress", "main");
  }
  // Needs a newer version published first: without one the answer is null, which has no rid, and
  // at() throws.
  long check_rid() {
    auto offered = t.call(router, "plugin:updater|check");
    EXPECT_TRUE(offered.ok) << offered.payload;
    return nlohmann::json::parse(offered.payload).at("rid").get<long>();
  }
  // The progress messages the page received, in order.
  std::vector<nlohmann::json> progress() {
    std::vector<nlohmann::json> messages;
    const std::string prefix = "window.__zeva_ipc && window.__zeva_ipc.emit(\"update-progress\",";
    // Only scripts that start with this text are progress messages; the rest are skipped.
    for (const auto& s : t.main_window->scripts()) {
      if (s.rfind(prefix, 0) == 0)
        messages.push_back(
            nlohmann::json::parse(s.substr(prefix.size(), s.size() - prefix.size() - 1)));
    }
    return messages;
  }
};

TEST_F(updater_commands, a_newer_version_is_offered_with_its_notes) {
  // The text "sig" is no usable signature, yet the offer succeeds: checking for an update does not
  // verify it.
  publish("0.2.3", base() + "/ZEVA_AI-0.2.3", "sig");
  auto offered = t.call(router, "plugin:updater|check");
  ASSERT_TRUE(offered.ok) << offered.payload;
  auto update = nlohmann::json::parse(offered.payload);
  EXPECT_EQ(update["currentVersion"], "0.2.2");
  EXPECT_EQ(update["version"], "0.2.3");
  EXPECT_EQ(update["body"], "Faster jobs");
  EXPECT_EQ(update["date"], "2026-12-01T00:00:00Z");
  EXPECT_TRUE(update["rid"].is_number_integer());
  EXPECT_EQ(update["rawJson"]["version"], "0.2.3");
}

TEST_F(updater_commands, the_same_or_an_older_version_is_no_update) {
  for (const char* version : {"0.2.2", "0.2.1", "0.2.3-rc.1+x"}) {
    // The last round publishes 0.2.2-rc.1, a pre-release that ranks below the running 0.2.2.
    publish(version == std::string("0.2.3-rc.1+x") ? "0.2.2-rc.1" : version, base() + "/p", "sig");
    EXPECT_EQ(t.call(router, "plugin:updater|check").payload, "null") << version;
  }
}

TEST_F(updater_commands, a_check_fails_with_a_clear_error) {
  write_file(www / "version.json", "<html>not json</html>");
  auto not_json = t.call(router, "plugin:updater|check");
  EXPECT_FALSE(not_json.ok);
  EXPECT_EQ(not_json.payload.rfind("The update manifest is not valid JSON: ", 0), 0u)
      << not_json.payload;

  // With the file gone the server answers 404, which must be reported as a failure and not as "no
  // update".
  fs::remove(www / "version.json");
  EXPECT_EQ(t.call(router, "plugin:updater|check").payload,
            "Failed to check for updates: the server answered 404");

  // An updater given no extra CA trusts the system's store alone, whatever
  // the environment names.
  publish("0.2.3", base() + "/ZEVA_AI-0.2.3", "sig");
  // The variable names the very CA that would make the connection work, so a failure shows that it
  // is ignored.
  setenv("EXTRA_CA_FILE", ca_file().c_str(), 1);
  // A second application with its own router, so this updater shares no handles or commands with
  // the fixture's. The settings are the same except for the empty CA path.
  test_support::test_app plain;
  shell::command_router plain_router;
  test_support::install_plugin(plain_router, plain.app, resources_plugin());
  test_support::install_plugin(plain_router, plain.app,
                               updater_plugin(sections, "0.2.2", installed, ""));
  auto untrusted = plain.call(plain_router, "plugin:updater|check");
  unsetenv("EXTRA_CA_FILE");
  EXPECT_FALSE(untrusted.ok);
  EXPECT_EQ(untrusted.payload.rfind("Failed to check for updates: ", 0), 0u);
  // Looking for this word tells a refused certificate from another failure, such as a server that
  // is down.
  EXPECT_NE(untrusted.payload.find("certificate"), std::string::npos) << untrusted.payload;
  // The fixture's updater still succeeds, so the server and manifest were in order throughout.
  EXPECT_TRUE(t.call(router, "plugin:updater|check").ok);
}

TEST_F(updater_commands, a_well_signed_package_downloads_with_progress_and_installs) {
  for (bool legacy : {false, true}) {
    // The round before installed the new program, so the old one is put back first.
    fs::copy_file("/bin/true", installed, fs::copy_options::overwrite_existing);
    // Drops the previous round's messages; otherwise the first and last ones below would be mixed
    // up.
    t.main_window->clear();
    publish("0.2.3", base() + "/ZEVA_AI-0.2.3", signature_of(www / "ZEVA_AI-0.2.3", legacy));
    const long rid = check_rid();
    auto downloaded =
        t.call(router, "plugin:updater|download", {{"rid", rid}, {"onEvent", "update-progress"}});
    ASSERT_TRUE(downloaded.ok) << downloaded.payload;

    auto messages = progress();
    // Start, at least one chunk and finish. It also keeps front() and back() from being used on an
    // empty list.
    ASSERT_GE(messages.size(), 3u);
    EXPECT_EQ(messages.front(),
              nlohmann::json::parse(R"({"event":"Started","data":{"contentLength":)" +
                                    std::to_string(new_program.size()) + "}}"));
    std::size_t received = 0;
    // Skips the first and last messages: with five, only indexes 1 to 3 are summed. The chunk
    // count may vary, but the sum must equal the package's size.
    for (std::size_t i = 1; i + 1 < messages.size(); ++i) {
      EXPECT_EQ(messages[i]["event"], "Progress");
      received += messages[i]["data"]["chunkLength"].get<std::size_t>();
    }
    EXPECT_EQ(received, new_program.size());
    EXPECT_EQ(messages.back(), nlohmann::json::parse(R"({"event":"Finished"})"));
    EXPECT_EQ(read_file(installed), old_program) << "nothing is installed before install";

    auto installed_answer = t.call(router, "plugin:updater|install", {{"rid", rid}});
    ASSERT_TRUE(installed_answer.ok) << installed_answer.payload;
    EXPECT_EQ(read_file(installed), new_program);
    // The replaced program must stay executable, with the mode it had before.
    EXPECT_EQ(fs::status(installed).permissions() & fs::perms::all, fs::perms(0755));
    // One entry in the directory means that no temporary or backup file is left beside the
    // program.
    EXPECT_EQ(
        std::distance(fs::directory_iterator(installed.parent_path()), fs::directory_iterator()),
        1);
  }
}

TEST_F(updater_commands, a_badly_signed_or_unsigned_package_is_refused_and_nothing_changes) {
  write_file(www / "other", "something else");
  // In order: the right key over other content, another key over the right package, and no
  // signature.
  const std::string cases[] = {signature_of(www / "other", false),
                               signature_of(www / "ZEVA_AI-0.2.3", false, "other.sec"), ""};
  for (const auto& signature : cases) {
    t.main_window->clear();
    publish("0.2.3", base() + "/ZEVA_AI-0.2.3", signature);
    const long rid = check_rid();
    auto downloaded =
        t.call(router, "plugin:updater|download", {{"rid", rid}, {"onEvent", "update-progress"}});
    EXPECT_FALSE(downloaded.ok);
    EXPECT_EQ(downloaded.payload.rfind("The update's signature is invalid: ", 0), 0u)
        << downloaded.payload;
    // Chunks may have been reported by the time the signature is refused, but the page must not be
    // told that the download finished.
    for (const auto& m : progress()) EXPECT_NE(m["event"], "Finished");
    // A refused package is not kept under the handle, so install finds nothing to use.
    auto install = t.call(router, "plugin:updater|install", {{"rid", rid}});
    EXPECT_EQ(install.payload, "Failed to install the update: it has not been downloaded");
    // The combined command must refuse as well, and so leave the program as it was.
    auto both = t.call(router, "plugin:updater|download_and_install",
                       {{"rid", rid}, {"onEvent", "update-progress"}});
    EXPECT_FALSE(both.ok);
    EXPECT_EQ(read_file(installed), old_program);
  }
}

TEST_F(updater_commands, a_download_that_breaks_halfway_fails_and_nothing_changes) {
  // The signature fits the complete package, so the failure comes from the transfer and not from
  // the signature check.
  publish("0.2.3", base() + "/broken/ZEVA_AI-0.2.3", signature_of(www / "ZEVA_AI-0.2.3", false));
  const long rid = check_rid();
  auto downloaded =
      t.call(router, "plugin:updater|download", {{"rid", rid}, {"onEvent", "update-progress"}});
  EXPECT_FALSE(downloaded.ok);
  EXPECT_EQ(downloaded.payload.rfind("Failed to download the update: ", 0), 0u)
      << downloaded.payload;
  // The part that did arrive does not count as a download.
  EXPECT_EQ(t.call(router, "plugin:updater|install", {{"rid", rid}}).payload,
            "Failed to install the update: it has not been downloaded");
  EXPECT_EQ(read_file(installed), old_program);
}

TEST_F(updater_commands, a_signed_package_that_is_no_executable_is_not_installed) {
  // A shell script can be run but is not a Linux binary. Its signature is valid, so the download
  // passes and install alone refuses it.
  write_file(www / "text-package", "#!/bin/sh\necho hi\n");
  publish("0.2.3", base() + "/text-package", signature_of(www / "text-package", false));
  const long rid = check_rid();
  ASSERT_TRUE(
      t.call(router, "plugin:updater|download", {{"rid", rid}, {"onEvent", "update-progress"}}).ok);
  EXPECT_EQ(t.call(router, "plugin:updater|install", {{"rid", rid}}).payload,
            "Failed to install the update: the package is not a Linux executable");
  EXPECT_EQ(read_file(installed), old_program);
}

TEST_F(updater_commands, unknown_handles_and_missing_keys_are_rejected) {
  EXPECT_EQ(t.call(router, "plugin:updater|install", {{"rid", 999}}).payload,
            "resource id 999 is invalid");
  EXPECT_EQ(t.call(router, "plugin:updater|download", {{"rid", 999}, {"onEvent", "e"}}).payload,
            "resource id 999 is invalid");
  // The placeholder signature is enough, because the download call is refused for its missing key
  // before it matters.
  publish("0.2.3", base() + "/ZEVA_AI-0.2.3", "sig");
  const long rid = check_rid();
  auto missing = t.call(router, "plugin:updater|download", {{"rid", rid}});
  EXPECT_NE(missing.payload.find("missing required key onEvent"), std::string::npos)
      << missing.payload;
  // Closing the offer's handle drops the update, so a later install gets the same answer as for a
  // number that was never given out.
  EXPECT_EQ(t.call(router, "plugin:resources|close", {{"rid", rid}}).payload, "null");
  EXPECT_EQ(t.call(router, "plugin:updater|install", {{"rid", rid}}).payload,
            "resource id " + std::to_string(rid) + " is invalid");
}

}  // namespace
