// The Linux readers over prepared machine trees.
#include <net/if.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "fixture_tree.hpp"
#include "system_info/linux_sources.hpp"
#include "system_info/system_info.hpp"

namespace {

// Writes small /proc, /sys, /etc and /var files into a fixture tree, points the Linux readers at
// its root and checks what they report. A processor load needs two readings, and the reader takes
// the first one when it is made, so the load tests rewrite /proc/stat between making the reader
// and refreshing it. Absent files are tested too and mostly give empty or zero facts. The last
// test joins the readers in a SystemInfo and checks the finished overview.
const char* two_cpus =
    "processor\t: 0\nmodel name\t: Test CPU 3000\ncpu MHz\t\t: 1200.000\n\n"
    "processor\t: 1\nmodel name\t: Test CPU 3000\ncpu MHz\t\t: 3400.250\n\n";

TEST(ProcessorsReader, LoadSinceThePreviousRefreshAndClocksFromCpuinfo) {
  fixture_tree tree;
  tree.write("/proc/cpuinfo", two_cpus);
  tree.write("/proc/stat", "cpu 0 0 0 0\ncpu0 100 0 0 900 0\ncpu1 100 0 0 900 0\n");
  // Making the reader already takes the first reading, so this has to come before /proc/stat is
  // rewritten.
  auto reader = linux_processors(tree.root());
  // Processor 0 gains 50 busy and 50 idle, a load of 50; processor 1 gains 100 idle and nothing
  // else, a load of 0.
  tree.write("/proc/stat", "cpu 0 0 0 0\ncpu0 150 0 0 950 0\ncpu1 100 0 0 1000 0\n");
  auto first = reader->refresh();
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].brand, "Test CPU 3000");
  EXPECT_EQ(first[1].brand, "Test CPU 3000");
  EXPECT_FLOAT_EQ(first[0].usage, 50.0f);
  EXPECT_FLOAT_EQ(first[1].usage, 0.0f);
  EXPECT_FLOAT_EQ(first[0].frequency_mhz, 1200.0f);
  EXPECT_FLOAT_EQ(first[1].frequency_mhz, 3400.25f);

  // Processor 0 gains only idle time since the last refresh, so its load is 0. Measured from the
  // very first reading it would be 25 (50 busy of 200), so this shows that each refresh becomes
  // the base of the next.
  tree.write("/proc/stat", "cpu 0 0 0 0\ncpu0 150 0 0 1050 0\ncpu1 175 0 0 1025 0\n");
  auto second = reader->refresh();
  EXPECT_FLOAT_EQ(second[0].usage, 0.0f);
  EXPECT_FLOAT_EQ(second[1].usage, 75.0f);
}

TEST(ProcessorsReader, ClocksFromCpufreqWhenPresent) {
  fixture_tree tree;
  tree.write("/proc/cpuinfo", two_cpus);
  tree.write("/proc/stat", "cpu0 1 0 0 1 0\ncpu1 1 0 0 1 0\n");
  // This file counts in kHz, so 2800000 becomes 2800 MHz. It wins over the 1200 MHz that cpuinfo
  // gives for the same processor.
  tree.write("/sys/devices/system/cpu/cpu0/cpufreq/scaling_cur_freq", "2800000\n");
  tree.write("/sys/devices/system/cpu/cpu1/cpufreq/scaling_cur_freq", "4100500\n");
  auto facts = linux_processors(tree.root())->refresh();
  ASSERT_EQ(facts.size(), 2u);
  EXPECT_FLOAT_EQ(facts[0].frequency_mhz, 2800.0f);
  EXPECT_FLOAT_EQ(facts[1].frequency_mhz, 4100.5f);
}

TEST(ProcessorsReader, WithoutCpuinfoTheStatLinesNameTheProcessors) {
  fixture_tree tree;
  tree.write("/proc/stat", "cpu0 1 0 0 1 0\ncpu1 1 0 0 1 0\ncpu2 1 0 0 1 0\n");
  // The numbers in the stat lines are enough to list the processors; brand and clock stay empty
  // and 0.
  auto facts = linux_processors(tree.root())->refresh();
  ASSERT_EQ(facts.size(), 3u);
  EXPECT_EQ(facts[2].brand, "");
  EXPECT_EQ(facts[2].frequency_mhz, 0.0f);
}

TEST(MemoryReader, ReadsMeminfoOfTheTree) {
  fixture_tree tree;
  tree.write("/proc/meminfo", "MemTotal: 8388608 kB\nMemFree: 1 kB\nMemAvailable: 2097152 kB\n");
  auto m = linux_memory(tree.root())->read();
  EXPECT_EQ(m.total_bytes, 8589934592ull);
  EXPECT_EQ(m.available_bytes, 2147483648ull);
  // A tree without the file gives zeros, not a failure.
  fixture_tree empty;
  EXPECT_EQ(linux_memory(empty.root())->read().total_bytes, 0u);
}

TEST(DisksReader, MountTableOfTheTreeWithItsFolders) {
  fixture_tree tree;
  tree.make_folder("/data");
  tree.write("/proc/self/mounts",
             "/dev/vda / ext4 rw 0 0\nproc /proc proc rw 0 0\n/dev/vdb /data xfs rw 0 0\n"
             "/dev/vdc /gone ext4 rw 0 0\n");
  auto disks = linux_disks(tree.root())->list();
  // "/gone" has no folder, so its volume cannot be asked and is left out.
  ASSERT_EQ(disks.size(), 2u);
  // Mount points are reported as the table writes them, without the fixture's root, although the
  // volume is asked through the folder inside the tree.
  EXPECT_EQ(disks[0].mount_point, "/");
  EXPECT_EQ(disks[1].mount_point, "/data");
  // The figure comes from the real volume that holds the fixture tree, so no exact value can be
  // expected.
  EXPECT_GT(disks[0].free_bytes, 0u);
}

TEST(NetworkReader, LinkFactsFromSysClassNet) {
  fixture_tree tree;
  tree.write("/sys/class/net/eth0/address", "02:fc:00:00:00:01\n");
  tree.make_folder("/sys/class/net/eth0/device");
  tree.write("/sys/class/net/docker0/address", "7e:cf:6f:00:73:35\n");
  tree.write("/sys/class/net/lo/address", "00:00:00:00:00:00\n");
  // The flags are handed in by the caller, as the tree's files supply only the address and the
  // device entry.
  const unsigned up = IFF_UP | IFF_RUNNING;
  auto eth0 = read_link_facts(tree.root(), "eth0", up);
  EXPECT_TRUE(eth0.up && eth0.running && eth0.has_device && !eth0.loopback);
  EXPECT_EQ(eth0.hardware_address, "02:fc:00:00:00:01");
  auto docker0 = read_link_facts(tree.root(), "docker0", up);
  // docker0 has an address but no "device" entry, which is what tells a virtual link from
  // hardware.
  EXPECT_FALSE(docker0.has_device);
  auto lo = read_link_facts(tree.root(), "lo", up | IFF_LOOPBACK);
  EXPECT_TRUE(lo.loopback);
  auto missing = read_link_facts(tree.root(), "wlan9", up);
  EXPECT_EQ(missing.hardware_address, "");
}

TEST(NetworkReader, ConnectedHardwareLinks) {
  // After the name come up, running, loopback, the hardware address and whether a device stands
  // behind the link. A link passes only if it is up and running, is no loopback, has a device and
  // has an address that is neither empty nor all zeros.
  const std::vector<link_facts> links = {
      {"eth0", true, true, false, "02:fc:00:00:00:01", true},
      {"wlan0", true, false, false, "02:fc:00:00:00:02", true},  // no carrier
      {"eth1", false, false, false, "02:fc:00:00:00:03", true},  // down
      {"lo", true, true, true, "00:00:00:00:00:00", false},
      {"docker0", true, true, false, "7e:cf:6f:00:73:35", false},  // virtual bridge
      {"wwan0", true, true, false, "", true},                      // no hardware address
      {"usb0", true, true, false, "00:00:00:00:00:00", true},
      {"enp3s0", true, true, false, "a0:36:9f:01:02:03", true},
  };
  // The links keep their given order; sorted by name, enp3s0 would come first.
  EXPECT_EQ(connected_hardware_links(links), (std::vector<std::string>{"eth0", "enp3s0"}));
}

TEST(DisplayAdaptersReader, DrmCardsInOrderWithoutConnectors) {
  fixture_tree tree;
  // Card 1 is written before card 0, so the order checked below cannot come from the order of
  // writing.
  write_drm_card(tree, 1, "0x10de", "0x2684",
                 "DRIVER=nvidia\nPCI_CLASS=30000\nPCI_SLOT_NAME=0000:01:00.0\n");
  write_drm_card(tree, 0, "0x1002", "0x164e", "DRIVER=amdgpu\nPCI_SLOT_NAME=0000:0e:00.0\n");
  tree.write("/sys/class/drm/card0/device/mem_info_vram_total", "536870912\n");
  // Connectors, render nodes and the version file share the folder with the cards and must not be
  // listed as adapters.
  tree.write("/sys/class/drm/card0-HDMI-A-1/status", "connected\n");
  tree.write("/sys/class/drm/renderD128/dev", "226:128\n");
  // This card has no PCI ids and no slot, so its driver's name serves as its name and its bus id
  // stays empty.
  tree.write("/sys/class/drm/card2/device/uevent", "DRIVER=simple-framebuffer\n");
  tree.write("/sys/class/drm/version", "drm 1.1.0 20060810\n");

  auto adapters = linux_display_adapters(tree.root())->list();
  ASSERT_EQ(adapters.size(), 3u);
  EXPECT_EQ(adapters[0].name, "Advanced Micro Devices, Inc. [AMD/ATI] Device 164e");
  EXPECT_EQ(adapters[0].dedicated_memory_bytes, 536870912u);
  EXPECT_EQ(adapters[0].pci_bus_id, "0000:0e:00.0");
  EXPECT_EQ(adapters[1].name, "NVIDIA Corporation Device 2684");
  // Only card 0 has a video memory file; without one the size is 0.
  EXPECT_EQ(adapters[1].dedicated_memory_bytes, 0u);
  EXPECT_EQ(adapters[1].pci_bus_id, "0000:01:00.0");
  EXPECT_EQ(adapters[2].name, "simple-framebuffer");
  EXPECT_FALSE(adapters[2].pci_bus_id.has_value());

  fixture_tree empty;
  EXPECT_TRUE(linux_display_adapters(empty.root())->list().empty());
}

TEST(DeviceIdentity, BothOneOrNoFile) {
  struct row {
    const char* etc;  // nullptr: no file
    const char* dbus;
    const char* answer;  // nullptr: a failure
  };
  // The /etc file wins when both hold an id. One with only a line break counts as empty and lets
  // the D-Bus file answer. The id is returned without its line break, but its case and length are
  // left as they are.
  const row rows[] = {
      {"3d1219c7c4c5404aaa1f6d2a48adfda4\n", "ffffffffffffffffffffffffffffffff\n",
       "3d1219c7c4c5404aaa1f6d2a48adfda4"},
      {nullptr, "0123456789abcdef0123456789abcdef\n", "0123456789abcdef0123456789abcdef"},
      {"AbCd\n", nullptr, "AbCd"},
      {"\n", "0123456789abcdef0123456789abcdef", "0123456789abcdef0123456789abcdef"},
      {nullptr, nullptr, nullptr},
      {"", "", nullptr},
  };
  for (const auto& r : rows) {
    fixture_tree tree;
    // A null entry writes no file at all, which keeps an absent file apart from an empty one.
    if (r.etc) tree.write("/etc/machine-id", r.etc);
    if (r.dbus) tree.write("/var/lib/dbus/machine-id", r.dbus);
    auto id = linux_device_identity(tree.root());
    if (r.answer) {
      ASSERT_TRUE(id.ok()) << id.error();
      EXPECT_EQ(*id, r.answer);
    } else {
      ASSERT_FALSE(id.ok());
      EXPECT_EQ(id.error(),
                "Failed to read the machine identity: neither /etc/machine-id nor "
                "/var/lib/dbus/machine-id holds one");
    }
  }
}

TEST(SystemInfoSnapshot, OverTheFixtureTree) {
  fixture_tree tree;
  tree.write("/proc/cpuinfo", two_cpus);
  tree.write("/proc/stat", "cpu0 100 0 0 900 0\ncpu1 100 0 0 900 0\n");
  tree.write("/proc/meminfo", "MemTotal: 8388608 kB\nMemAvailable: 2097152 kB\n");
  tree.write("/proc/self/mounts", "/dev/vda / ext4 rw 0 0\n");
  // The processors reader is made here and takes its first reading, so /proc/stat may change only
  // after this.
  SystemInfo info({linux_memory(tree.root()), linux_processors(tree.root()),
                   linux_disks(tree.root()), linux_network(tree.root()), "linux", "Linux"});
  // Processor 0 gains 100 busy, a load of 100, and processor 1 gains 100 idle, a load of 0.
  tree.write("/proc/stat", "cpu0 200 0 0 900 0\ncpu1 100 0 0 1000 0\n");
  auto o = info.snapshot({});
  EXPECT_EQ(o.total_ram, 8192.0f);
  // Used memory is the total less the available: 8388608 - 2097152 = 6291456 kB, which is 6144
  // MiB.
  EXPECT_EQ(o.used_ram, 6144.0f);
  ASSERT_EQ(o.cpu_info.size(), 2u);
  EXPECT_EQ(o.cpu_info[0].name, "Test CPU 3000");
  EXPECT_FLOAT_EQ(o.cpu_info[0].usage, 100.0f);
  EXPECT_FLOAT_EQ(o.cpu_info[1].usage, 0.0f);
  EXPECT_GT(o.free_disk_space, 0.0f);
  EXPECT_EQ(o.os_name, "linux");
  EXPECT_EQ(o.system_name, "Linux");
  // The tree's /sys/class/net holds no links, so none of the machine's passes.
  EXPECT_EQ(o.network_type, "");
}

}  // namespace
