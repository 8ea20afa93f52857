// With an NVIDIA GPU known, the run asks the engine for it; this machine
// has none, so the start fails with the engine's text.
#include <gtest/gtest.h>

#include "docker_test_env.hpp"
#include "system_info/nvidia_flag.hpp"

namespace {

using docker_test::docker_tool;

constexpr const char* gpu_image = "zeva-gpu-job:1";

TEST(DockerGpuRequest, OneNvidiaDeviceIsRequestedUnlessTheGpuIsLeftOut) {
  docker_test::make_job_image(gpu_image,
                              R"(["sh","-c","echo '{\"output\":1,\"status\":\"success\"}'"])");
  // The flag is set before either run and stays untouched between them, so the two runs differ in
  // their name and in disableGpu.
  set_is_nvidia_once(true);
  docker_test::docker_app d;

  const std::string with_gpu = "zeva-gpu-with";
  // Container names are unique within an engine, so one left by an earlier aborted test would make
  // the creation fail before the start is reached.
  docker_tool("rm -f " + with_gpu);
  auto answer = d.call("docker_run_container", {{"image", gpu_image}, {"name", with_gpu}});
  ASSERT_FALSE(answer.ok);
  EXPECT_TRUE(answer.payload.starts_with(
      "Failed to start container: Docker responded with status code 500: could not select "
      "device driver \"nvidia\" with capabilities: [[gpu]]"))
      << answer.payload;
  // The failure comes from the start, after the creation, so the container still exists and its
  // stored configuration shows what was asked for.
  EXPECT_EQ(
      docker_tool("inspect -f '{{json .HostConfig.DeviceRequests}}' " + with_gpu),
      R"([{"Driver":"nvidia","Count":0,"DeviceIDs":["0"],"Capabilities":[["gpu"]],"Options":null}])");
  EXPECT_EQ(docker_test::pushed_lines(*d.t.main_window).size(), 2u);
  docker_tool("rm -f " + with_gpu);

  const std::string without_gpu = "zeva-gpu-without";
  docker_tool("rm -f " + without_gpu);
  // With the GPU still known, a null device list here can only come from disableGpu, and the run
  // then succeeds on a machine without the device.
  answer = d.call("docker_run_container",
                  {{"image", gpu_image}, {"name", without_gpu}, {"disableGpu", true}});
  EXPECT_TRUE(answer.ok) << answer.payload;
  EXPECT_EQ(docker_tool("inspect -f '{{json .HostConfig.DeviceRequests}}' " + without_gpu), "null");
  docker_tool("rm -f " + without_gpu);
}

}  // namespace
