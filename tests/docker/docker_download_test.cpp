#include <gtest/gtest.h>

#include <unistd.h>

#include <thread>

#include "docker_test_env.hpp"

namespace {

using docker_test::docker_app;
using docker_test::docker_tool;

constexpr const char* files_image = "zeva-download-files:1";
// Each test runs in a process of its own; each process has its own box.
const std::string container = "zeva-download-box-" + std::to_string(getpid());

class DockerDownload : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    docker_test::make_job_image(
        files_image,
        R"(["sh","-c","printf 'result \\001\\377 bytes' > /data/out.bin; : > /data/empty; mkdir -p /data/dir; echo in > /data/dir/f; echo spaced > '/data/my file.txt'; ln -s out.bin /data/link; echo long > /data/nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn; echo '?' > '/data/q?x#y'; sleep 60"])");
    docker_tool("rm -f " + container);
    docker_tool("run -d --name " + container + " " + files_image);
    // The files exist once the shell has written them.
    for (int i = 0; i < 100; ++i) {
      if (docker_tool("exec " + container + " cat '/data/q?x#y'") == "?") break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  static void TearDownTestSuite() { docker_tool("rm -f " + container); }

  docker_app d;
};

struct download_case {
  std::string path;
  std::string bytes;
};

TEST_F(DockerDownload, AnswersTheFirstMembersBytes) {
  const download_case cases[] = {
      {"/data/out.bin", "result \x01\xff bytes"},
      {"/data/empty", ""},
      {"/data/dir", ""},  // the folder itself comes first
      {"/data/link", ""},
      {"/data/my file.txt", "spaced\n"},
      {"/data/q?x#y", "?\n"},
      {"/data/" + std::string(120, 'n'), "long\n"},
  };
  for (const auto& c : cases) {
    auto answer =
        d.call("docker_download_from_container", {{"container", container}, {"path", c.path}});
    ASSERT_TRUE(answer.ok) << c.path << ": " << answer.payload;
    EXPECT_EQ(d.downloaded(answer), c.bytes) << c.path;
    // Served once only.
    EXPECT_EQ(d.downloaded(answer), std::nullopt) << c.path;
  }
  EXPECT_TRUE(docker_test::pushed_lines(*d.t.main_window).empty());
}

TEST_F(DockerDownload, EngineRefusalsReadDockerError) {
  const std::pair<nlohmann::json, std::string> cases[] = {
      {{{"container", container}, {"path", "/data/none"}},
       "Docker error: Docker responded with status code 404: Could not find the file /data/none "
       "in container " +
           container},
      {{{"container", "zeva-no-such-box"}, {"path", "/data/out.bin"}},
       "Docker error: Docker responded with status code 404: No such container: zeva-no-such-box"},
      // Encoded, "?" stays part of the container's name.
      {{{"container", container + "?path=/data/out.bin#"}, {"path", "/data/none"}},
       "Docker error: Docker responded with status code 404: No such container: " + container +
           "?path=/data/out.bin#"},
  };
  for (const auto& [args, head] : cases) {
    auto answer = d.call("docker_download_from_container", args);
    ASSERT_FALSE(answer.ok) << args.dump();
    EXPECT_TRUE(answer.payload.starts_with(head)) << answer.payload;
  }
}

TEST_F(DockerDownload, AnEngineThatIsDownReadsDockerError) {
  docker::engine_settings nowhere{.host = "unix:///nonexistent/zeva.sock", .api_version = "1.41"};
  docker_app down(DockerManager::make(nowhere));
  auto answer =
      down.call("docker_download_from_container", {{"container", container}, {"path", "/x"}});
  ASSERT_FALSE(answer.ok);
  EXPECT_TRUE(answer.payload.starts_with("Docker error: Cannot connect to the Docker engine at "))
      << answer.payload;
}

TEST_F(DockerDownload, AFileOverTheLimitFailsAsItsHeaderArrives) {
  // "result \001\377 bytes" is 15 bytes.
  const std::pair<std::uint64_t, std::string> cases[] = {
      {15, ""},
      {14, "Docker error: The result file is larger than 14 bytes"},
      {1, "Docker error: The result file is larger than 1 bytes"},
  };
  for (const auto& [limit, payload] : cases) {
    docker_app capped(std::make_shared<DockerManager>(d.manager().docker(), limit));
    auto answer = capped.call("docker_download_from_container",
                              {{"container", container}, {"path", "/data/out.bin"}});
    EXPECT_EQ(answer.ok, limit == 15) << limit;
    if (answer.ok) {
      EXPECT_EQ(capped.downloaded(answer), "result \x01\xff bytes");
    } else {
      EXPECT_EQ(answer.payload, payload) << limit;
    }
  }
  // Files without data are never over it.
  docker_app capped(std::make_shared<DockerManager>(d.manager().docker(), 1));
  auto empty = capped.call("docker_download_from_container",
                           {{"container", container}, {"path", "/data/empty"}});
  EXPECT_EQ(capped.downloaded(empty), "");
}

TEST(DockerDownloadLimit, TheLimitComesFromTheSettings) {
  const std::pair<const char*, std::string> cases[] = {
      {"", ""},
      {"1000", ""},
      {"12ab", "RESULT_FILE_MAX_BYTES is not a whole number of bytes: 12ab"},
      {"0", "RESULT_FILE_MAX_BYTES is not a whole number of bytes: 0"},
      {"-5", "RESULT_FILE_MAX_BYTES is not a whole number of bytes: -5"},
  };
  for (const auto& [value, error] : cases) {
    ::setenv("RESULT_FILE_MAX_BYTES", value, 1);
    auto made = DockerManager::make();
    EXPECT_EQ(made.ok(), error.empty()) << value;
    if (!made) {
      EXPECT_EQ(made.error(), error);
    }
  }
  ::unsetenv("RESULT_FILE_MAX_BYTES");
}

TEST_F(DockerDownload, ArgumentsAreDecodedInRowOrder) {
  auto answer = d.call("docker_download_from_container", {{"path", 5}});
  ASSERT_FALSE(answer.ok);
  EXPECT_EQ(answer.payload,
            "invalid args `container` for command `docker_download_from_container`: command "
            "docker_download_from_container missing required key container");
}

}  // namespace
