// GPU facts: pairing of adapters with library devices, the NVIDIA flag, and
// the library path through a stand-in library with fixed answers.
#include <gtest/gtest.h>

#include "fixture_tree.hpp"
#include "system_info/gpu_info.hpp"
#include "system_info/linux_sources.hpp"
#include "system_info/nvidia_flag.hpp"
#include "test_env.hpp"

namespace {

// Checks how merge_gpu_facts joins display adapters with the library's devices into one GPU list
// and an NVIDIA flag. The first tests pass plain values, the next load a shared library through
// linux_nvml, and the last ones run read_gpu_facts over fixture trees, where it also stores the
// flag that is_nvidia() returns. Whole lists are compared as JSON text, so a change to their
// order, units or number format shows up here. The library paths come from environment variables,
// and the stored flag outlives a test, so the ReadGpuFacts tests cannot share a process.
constexpr std::uint64_t gib = 1ull << 30;

// Turns a list into its JSON text, so that one comparison covers the order and the fields of the
// GPUs and a mismatch prints both lists in full.
std::string text_of(const std::vector<GpuInfo>& gpus) { return gpu_info_json(gpus).text; }

// Builds a device whose memory and load are known. Only the bus id may be left out here; a row
// that needs a missing figure fills nvml_device directly with std::nullopt.
nvml_device device(std::string name, std::optional<std::string> bus, std::uint64_t total,
                   std::uint64_t used, unsigned gpu) {
  return {std::move(name), std::move(bus), total, used, gpu};
}

TEST(MergeGpuFacts, IntegratedFirstNvidiaSecondPairsByBusId) {
  const std::vector<display_adapter> adapters = {
      {"Intel Corporation Device 4680", 0, "0000:00:02.0"},
      {"NVIDIA Corporation Device 2684", 0, "0000:01:00.0"},
  };
  // The library writes the PCI domain with eight digits and the adapter with four, so
  // "00000000:01:00.0" and "0000:01:00.0" must be taken as the same place. The names differ on
  // purpose, which leaves the bus id as the only thing to pair by.
  const std::vector<nvml_device> devices = {
      device("NVIDIA GeForce RTX 4090", "00000000:01:00.0", 24 * gib, 2 * gib, 37)};
  auto facts = merge_gpu_facts(adapters, devices);
  // The paired entry stays in the adapter's position but takes the device's name and figures: 24
  // GiB becomes 24576 and 2 GiB becomes 2048, since the JSON counts memory in MiB. The Intel
  // adapter has no device and keeps its own name with zeros.
  EXPECT_EQ(
      text_of(facts.gpus),
      R"([{"name":"Intel Corporation Device 4680","total_memory":0,"used_memory":0,"usage":0.0,"is_nvidia":false},)"
      R"({"name":"NVIDIA GeForce RTX 4090","total_memory":24576,"used_memory":2048,"usage":37.0,"is_nvidia":true}])");
  EXPECT_EQ(facts.nvidia, true);
}

TEST(MergeGpuFacts, WithoutBusIdsPairsByNameEachDeviceOnce) {
  // As DXGI lists them: no bus ids, dedicated memory given.
  const std::vector<display_adapter> adapters = {
      {"Intel(R) UHD Graphics 770", 128ull << 20, std::nullopt},
      {"NVIDIA GeForce RTX 3060", 12 * gib, std::nullopt},
      {"NVIDIA GeForce RTX 3060", 12 * gib, std::nullopt},
      {"Microsoft Basic Render Driver", 0, std::nullopt},
  };
  // Both devices carry the same name, so the name alone cannot tell them apart. Each may be used
  // once: the first adapter takes the first device (1 GiB used, load 10) and the second adapter
  // the next one (3 GiB, load 90). If a device could be taken twice, both adapters would show 1024
  // and 10.
  const std::vector<nvml_device> devices = {
      device("NVIDIA GeForce RTX 3060", std::nullopt, 12 * gib, 1 * gib, 10),
      device("NVIDIA GeForce RTX 3060", std::nullopt, 12 * gib, 3 * gib, 90),
  };
  auto facts = merge_gpu_facts(adapters, devices);
  // Four adapters and two devices give four entries, because both devices were paired and none is
  // left to follow the adapters.
  ASSERT_EQ(facts.gpus.size(), 4u);
  // An adapter without a device keeps its own dedicated memory: 128 << 20 bytes are 128 MiB.
  EXPECT_EQ(facts.gpus[0].total_memory, 128u);
  EXPECT_FALSE(facts.gpus[0].is_nvidia);
  EXPECT_EQ(facts.gpus[1].used_memory, 1024u);
  EXPECT_EQ(facts.gpus[1].usage, 10.0);
  EXPECT_EQ(facts.gpus[2].used_memory, 3072u);
  EXPECT_EQ(facts.gpus[2].usage, 90.0);
  EXPECT_TRUE(facts.gpus[1].is_nvidia && facts.gpus[2].is_nvidia);
  EXPECT_EQ(facts.gpus[3].total_memory, 0u);
  EXPECT_FALSE(facts.gpus[3].is_nvidia);
  EXPECT_EQ(facts.nvidia, true);
}

TEST(MergeGpuFacts, Cases) {
  struct row {
    const char* what;
    std::vector<display_adapter> adapters;
    // std::nullopt stands for a library that could not be used, an empty vector for one that
    // started and counted nothing. The two must stay apart: only in the second case are adapters
    // judged NVIDIA by vendor or name and the flag decided.
    std::optional<std::vector<nvml_device>> devices;
    std::vector<GpuInfo> gpus;
    // std::nullopt means that no value is offered to the flag, which happens without a library and
    // when adapters and devices are both empty. In the other rows it is true exactly when an
    // expected GPU is marked NVIDIA.
    std::optional<bool> flag;
  };
  // Adapter memory is in bytes, the expected figures in MiB. An adapter's fourth value tells
  // whether its vendor is NVIDIA; rows that leave it out test what happens when only the name is
  // known. In the row where names pair first, the A4000 adapter takes the first device by its
  // name, the A2000 board then gets the remaining device through its vendor, and the A5000 board
  // finds none left and keeps its own name and 24576 MiB. Were the vendor tried first, the A2000
  // board would take the A4000 device.
  const row rows[] = {
      {"no library: adapter figures, flag untouched",
       {{"NVIDIA GeForce RTX 4090", 24 * gib, "0000:01:00.0"}},
       std::nullopt,
       {{"NVIDIA GeForce RTX 4090", 24576, 0, 0, false}},
       std::nullopt},
      {"a device no adapter pairs with follows the adapters and sets the flag",
       {{"Advanced Micro Devices, Inc. [AMD/ATI] Device 164e", gib, "0000:0e:00.0"}},
       std::vector<nvml_device>{device("NVIDIA T4", "00000000:3b:00.0", gib, 0, 0)},
       {{"Advanced Micro Devices, Inc. [AMD/ATI] Device 164e", 1024, 0, 0, false},
        {"NVIDIA T4", 1024, 0, 0, true}},
       true},
      {"library started without devices: the adapter's name tells",
       {{"NVIDIA GeForce GTX 1080", 8 * gib, std::nullopt}},
       std::vector<nvml_device>{},
       {{"NVIDIA GeForce GTX 1080", 8192, 0, 0, true}},
       true},
      {"library started without devices (a driver mismatch after an update): an NVIDIA card "
       "after an integrated one is still one",
       {{"Intel Corporation Device 4680", 0, "0000:00:02.0", false},
        {"NVIDIA Corporation Device 2786", 0, "0000:01:00.0", true}},
       std::vector<nvml_device>{},
       {{"Intel Corporation Device 4680", 0, 0, 0, false},
        {"NVIDIA Corporation Device 2786", 0, 0, 0, true}},
       true},
      {"library started without devices, no adapter names NVIDIA",
       {{"Intel(R) UHD Graphics 770", 128ull << 20, std::nullopt}},
       std::vector<nvml_device>{},
       {{"Intel(R) UHD Graphics 770", 128, 0, 0, false}},
       false},
      {"no display adapter at all (no display driver for the GPU)",
       {},
       std::vector<nvml_device>{device("NVIDIA T4", "00000000:3b:00.0", 15 * gib, gib, 12)},
       {{"NVIDIA T4", 15360, 1024, 12, true}},
       true},
      {"no adapters and no devices: nothing offered to the flag",
       {},
       std::vector<nvml_device>{},
       {},
       std::nullopt},
      {"a description the library names otherwise, no vendor told: both listed, the device as "
       "NVIDIA",
       {{"Intel(R) Iris(R) Xe Graphics", 128ull << 20, std::nullopt},
        {"NVIDIA GeForce RTX 3050 Ti Laptop GPU", 4 * gib, std::nullopt}},
       std::vector<nvml_device>{
           device("NVIDIA GeForce RTX 3050 Ti", std::nullopt, 4 * gib, gib, 3)},
       {{"Intel(R) Iris(R) Xe Graphics", 128, 0, 0, false},
        {"NVIDIA GeForce RTX 3050 Ti Laptop GPU", 4096, 0, 0, true},
        {"NVIDIA GeForce RTX 3050 Ti", 4096, 1024, 3, true}},
       true},
      {"a description the library names otherwise, an NVIDIA vendor: paired once",
       {{"Intel(R) Iris(R) Xe Graphics", 128ull << 20, std::nullopt, false},
        {"NVIDIA GeForce RTX 3050 Ti Laptop GPU", 4 * gib, std::nullopt, true}},
       std::vector<nvml_device>{
           device("NVIDIA GeForce RTX 3050 Ti", std::nullopt, 4 * gib, gib, 3)},
       {{"Intel(R) Iris(R) Xe Graphics", 128, 0, 0, false},
        {"NVIDIA GeForce RTX 3050 Ti", 4096, 1024, 3, true}},
       true},
      {"names pair first; the vendor pairs what is left, in order",
       {{"NVIDIA RTX A2000 (board)", 6 * gib, std::nullopt, true},
        {"NVIDIA RTX A4000", 16 * gib, std::nullopt, true},
        {"NVIDIA RTX A5000 (board)", 24 * gib, std::nullopt, true}},
       std::vector<nvml_device>{device("NVIDIA RTX A4000", std::nullopt, 16 * gib, gib, 1),
                                device("NVIDIA RTX A2000", std::nullopt, 6 * gib, gib, 2)},
       {{"NVIDIA RTX A2000", 6144, 1024, 2, true},
        {"NVIDIA RTX A4000", 16384, 1024, 1, true},
        {"NVIDIA RTX A5000 (board)", 24576, 0, 0, true}},
       true},
      {"an NVIDIA vendor with a bus id pairs by the bus alone",
       {{"NVIDIA Corporation Device 2684", 0, "0000:02:00.0", true}},
       std::vector<nvml_device>{device("NVIDIA T4", "00000000:3b:00.0", 15 * gib, 0, 0)},
       {{"NVIDIA Corporation Device 2684", 0, 0, 0, true}, {"NVIDIA T4", 15360, 0, 0, true}},
       true},
      {"an unpaired device is NVIDIA whatever its name; a figure it lacks is 0",
       {},
       std::vector<nvml_device>{
           {"Tesla V100-SXM2-16GB", std::nullopt, std::nullopt, std::nullopt, 40u},
           {"", std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
       {{"Tesla V100-SXM2-16GB", 0, 0, 40, true}, {"", 0, 0, 0, true}},
       true},
      {"bus ids written differently name one device",
       {{"NVIDIA Corporation Device 1eb8", 0, "0000:3B:00.0"}},
       std::vector<nvml_device>{device("NVIDIA T4", "00000000:3b:00.0", 15 * gib, 0, 0)},
       {{"NVIDIA T4", 15360, 0, 0, true}},
       true},
      {"bus ids that differ are not paired by name",
       {{"NVIDIA T4", 0, "0000:3c:00.0"}},
       std::vector<nvml_device>{device("NVIDIA T4", "00000000:3b:00.0", 15 * gib, 0, 0)},
       {{"NVIDIA T4", 0, 0, 0, true}, {"NVIDIA T4", 15360, 0, 0, true}},
       true},
      {"memory query failed: adapter's memory, load still read",
       {{"NVIDIA RTX A4000", 16 * gib, std::nullopt}},
       std::vector<nvml_device>{{"NVIDIA RTX A4000", std::nullopt, std::nullopt, std::nullopt, 5u}},
       {{"NVIDIA RTX A4000", 16384, 0, 5, true}},
       true},
      {"utilisation query failed",
       {{"NVIDIA RTX A4000", 0, std::nullopt}},
       std::vector<nvml_device>{{"NVIDIA RTX A4000", std::nullopt, 16 * gib, gib, std::nullopt}},
       {{"NVIDIA RTX A4000", 16384, 1024, 0, true}},
       true},
      {"memory rounds down to whole MiB",
       {{"NVIDIA X", 1048575, std::nullopt}, {"NVIDIA Y", 0, std::nullopt}},
       std::vector<nvml_device>{device("NVIDIA Y", std::nullopt, 1048576 * 3 - 1, 1048576, 0)},
       {{"NVIDIA X", 0, 0, 0, true}, {"NVIDIA Y", 2, 1, 0, true}},
       true},
      {"a name with nvidia only in lower case is no NVIDIA GPU",
       {{"nvidia test board", 0, std::nullopt}},
       std::vector<nvml_device>{device("nvidia test board", std::nullopt, gib, 0, 0)},
       {{"nvidia test board", 1024, 0, 0, false}},
       false},
  };
  for (const auto& r : rows) {
    auto facts = merge_gpu_facts(r.adapters, r.devices);
    // The expected list goes through the same JSON function, so this loop checks the merged values
    // and not the format itself. The tests with literal JSON text hold the format. The row's
    // description is printed because a failure would otherwise not tell which case it belongs to.
    EXPECT_EQ(text_of(facts.gpus), text_of(r.gpus)) << r.what;
    EXPECT_EQ(facts.nvidia, r.flag) << r.what;
  }
}

// A machine without any GPU still answers with a JSON array, so a reader of the answer can loop
// over it without a special case.
TEST(GpuInfoJson, EmptyList) { EXPECT_EQ(text_of({}), "[]"); }

TEST(StandInLibrary, DevicesWithTheirFixedAnswers) {
  auto devices = linux_nvml(test_support::required_env("NVML_STANDIN_PATH"))->read();
  // The checks below dereference the result and index into it, so this one and the size check must
  // stop the test instead of letting it go on.
  ASSERT_TRUE(devices.has_value());
  ASSERT_EQ(devices->size(), 2u);
  const auto& first = (*devices)[0];
  EXPECT_EQ(first.name, "NVIDIA GeForce RTX 4090");
  EXPECT_EQ(first.pci_bus_id, "00000000:01:00.0");
  EXPECT_EQ(first.total_memory_bytes, 25757220864ull);
  // The used memory is one byte short of 1025 MiB. The reader must hand on the exact byte count;
  // rounding down to 1024 happens later, when the facts are merged.
  EXPECT_EQ(first.used_memory_bytes, 1073741824ull + 1048575);
  EXPECT_EQ(first.gpu_utilization, 37u);
  const auto& second = (*devices)[1];
  EXPECT_EQ(second.name, "NVIDIA RTX A4000");
  // A device that cannot report its memory is still listed. Only the missing figures stay empty,
  // and its load is read all the same.
  EXPECT_FALSE(second.total_memory_bytes.has_value());
  EXPECT_EQ(second.gpu_utilization, 5u);
  // Every read starts and stops the library again.
  EXPECT_TRUE(linux_nvml(test_support::required_env("NVML_STANDIN_PATH"))->read().has_value());
}

// Covers two ways to have no library: a path that cannot be loaded, and a library that loads but
// whose start call returns an error. Both must give std::nullopt and not an empty list, because an
// empty list would let the flag be decided.
TEST(StandInLibrary, AbsentOrNotStarting) {
  EXPECT_FALSE(linux_nvml("/nonexistent/libnvidia-ml.so.1")->read().has_value());
  EXPECT_FALSE(linux_nvml(test_support::required_env("NVML_FAILING_PATH"))->read().has_value());
}

// The usual machine: the integrated GPU is card0, the NVIDIA GPU card1.
void write_two_cards(const fixture_tree& tree) {
  // The vendor and device ids become the adapter's name, here "Intel Corporation Device 4680", and
  // PCI_SLOT_NAME becomes its bus id.
  write_drm_card(tree, 0, "0x8086", "0x4680", "DRIVER=i915\nPCI_SLOT_NAME=0000:00:02.0\n");
  write_drm_card(tree, 1, "0x10de", "0x2684", "DRIVER=nvidia\nPCI_SLOT_NAME=0000:01:00.0\n");
}

// The NVIDIA flag is process-wide and set once: CTest runs each test in a
// process of its own.
TEST(ReadGpuFacts, NvidiaSecondSetsTheFlagTrue) {
  fixture_tree tree;
  write_two_cards(tree);
  auto adapters = linux_display_adapters(tree.root());
  auto library = linux_nvml(test_support::required_env("NVML_STANDIN_PATH"));
  // The flag has to be unset at this point. If something earlier in the process had set it, the
  // check at the end would pass without showing that this read did it.
  ASSERT_FALSE(is_nvidia().has_value());
  auto gpus = read_gpu_facts(*adapters, *library);
  // The second device has no card to pair with and therefore follows the two adapters. It reports
  // no memory, which shows as 0, while its load of 5 is kept. The first device's 25757220864 bytes
  // are exactly 24564 MiB.
  EXPECT_EQ(
      text_of(gpus),
      R"([{"name":"Intel Corporation Device 4680","total_memory":0,"used_memory":0,"usage":0.0,"is_nvidia":false},)"
      R"({"name":"NVIDIA GeForce RTX 4090","total_memory":24564,"used_memory":1024,"usage":37.0,"is_nvidia":true},)"
      R"({"name":"NVIDIA RTX A4000","total_memory":0,"used_memory":0,"usage":5.0,"is_nvidia":true}])");
  EXPECT_EQ(is_nvidia(), true);
}

TEST(ReadGpuFacts, WithoutTheLibraryTheFlagStaysUnset) {
  fixture_tree tree;
  write_two_cards(tree);
  auto adapters = linux_display_adapters(tree.root());
  auto library = linux_nvml("/nonexistent/libnvidia-ml.so.1");
  auto gpus = read_gpu_facts(*adapters, *library);
  ASSERT_EQ(gpus.size(), 2u);
  // The card's vendor is NVIDIA, yet without a library the entry is not marked, since nothing
  // shows that the GPU can be used.
  EXPECT_FALSE(gpus[1].is_nvidia);
  EXPECT_EQ(gpus[1].used_memory, 0u);
  EXPECT_FALSE(is_nvidia().has_value());
  // A second read in the same process, now with a library that loads but does not start. It can
  // follow the first one only because that read left the flag unset.
  auto failing = linux_nvml(test_support::required_env("NVML_FAILING_PATH"));
  read_gpu_facts(*adapters, *failing);
  EXPECT_FALSE(is_nvidia().has_value());
}

// A library that starts and counts no device.
class library_without_devices : public nvml_source {
 public:
  // Returns an empty list and not std::nullopt, so the merge sees a started library and judges the
  // adapters by their vendor or name.
  std::optional<std::vector<nvml_device>> read() override { return std::vector<nvml_device>{}; }
};

TEST(ReadGpuFacts, TheFirstValueStays) {
  fixture_tree without_nvidia;
  without_nvidia.write("/sys/class/drm/card0/device/vendor", "0x8086\n");
  without_nvidia.write("/sys/class/drm/card0/device/uevent", "PCI_SLOT_NAME=0000:00:02.0\n");
  library_without_devices empty;
  // The temporary adapter source lives until the end of this full expression, so it outlasts the
  // call that uses it.
  read_gpu_facts(*linux_display_adapters(without_nvidia.root()), empty);
  // The library started and the only card is an Intel one, so the flag is decided as false. From
  // here on the process keeps that value.
  EXPECT_EQ(is_nvidia(), false);

  fixture_tree with_nvidia;
  write_two_cards(with_nvidia);
  auto library = linux_nvml(test_support::required_env("NVML_STANDIN_PATH"));
  auto gpus = read_gpu_facts(*linux_display_adapters(with_nvidia.root()), *library);
  // The list describes the present read, so it marks the NVIDIA card even though the stored flag
  // stays false. List and flag may therefore disagree after a later read.
  EXPECT_TRUE(gpus[1].is_nvidia);
  EXPECT_EQ(is_nvidia(), false);
}

// A library that starts but lists no device, as after a driver update until
// the machine restarts: the NVIDIA card is still used.
TEST(ReadGpuFacts, ALibraryWithoutDevicesLeavesAnNvidiaCardOne) {
  fixture_tree tree;
  write_two_cards(tree);
  library_without_devices empty;
  auto gpus = read_gpu_facts(*linux_display_adapters(tree.root()), empty);
  // With no device to pair, the card keeps the name built from its ids and has zero figures, but
  // its vendor is enough to mark it. The same tree without a library gives false for this card.
  EXPECT_EQ(
      text_of(gpus),
      R"([{"name":"Intel Corporation Device 4680","total_memory":0,"used_memory":0,"usage":0.0,"is_nvidia":false},)"
      R"({"name":"NVIDIA Corporation Device 2684","total_memory":0,"used_memory":0,"usage":0.0,"is_nvidia":true}])");
  EXPECT_EQ(is_nvidia(), true);
}

// Without the kernel's display driver for the NVIDIA GPU there is no DRM card
// for it: the library's devices are still listed and the GPU is used.
TEST(ReadGpuFacts, WithoutADisplayCardTheLibrarysDevicesCount) {
  fixture_tree tree;
  write_drm_card(tree, 0, "0x8086", "0x4680", "DRIVER=i915\nPCI_SLOT_NAME=0000:00:02.0\n");
  auto library = linux_nvml(test_support::required_env("NVML_STANDIN_PATH"));
  auto gpus = read_gpu_facts(*linux_display_adapters(tree.root()), *library);
  // Neither device finds a card at its bus, so both are added after the Intel adapter in the
  // library's own order, the first with 24564 MiB and the second without memory figures.
  EXPECT_EQ(
      text_of(gpus),
      R"([{"name":"Intel Corporation Device 4680","total_memory":0,"used_memory":0,"usage":0.0,"is_nvidia":false},)"
      R"({"name":"NVIDIA GeForce RTX 4090","total_memory":24564,"used_memory":1024,"usage":37.0,"is_nvidia":true},)"
      R"({"name":"NVIDIA RTX A4000","total_memory":0,"used_memory":0,"usage":5.0,"is_nvidia":true}])");
  EXPECT_EQ(is_nvidia(), true);
}

}  // namespace
