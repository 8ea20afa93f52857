// The parsers of the kernel's tables and the pure rules of the overview,
// fed with fixture texts.
#include <gtest/gtest.h>

#include "system_info/free_disk.hpp"
#include "system_info/linux_sources.hpp"
#include "system_info/system_overview.hpp"

namespace {

// Passes literal texts and values to the parsers of the kernel's tables and to the rules that
// choose a disk, join network names and write the overview. Nothing is read from the machine,
// since each function takes its input as an argument. Most tests are tables of rows checked in one
// loop, with the row's text or description printed on failure where there is one.
TEST(Meminfo, Cases) {
  struct row {
    const char* text;
    std::uint64_t total, available;
  };
  // The kernel's kB are units of 1024 bytes. MemFree is used only when MemAvailable is absent, so
  // the first row gives 24290460 kB and not 24225804. A missing or unreadable number gives 0, and
  // the last line needs no line break.
  const row rows[] = {
      {"MemTotal:       24682084 kB\nMemFree:        24225804 kB\nMemAvailable:   24290460 kB\n",
       24682084ull * 1024, 24290460ull * 1024},
      // Kernels before 3.14 have no MemAvailable.
      {"MemTotal: 8388608 kB\nMemFree: 1048576 kB\nBuffers: 3476 kB\n", 8388608ull * 1024,
       1048576ull * 1024},
      // A field named like the start of another is not taken for it.
      {"MemTotalX: 5 kB\nMemTotal: 2 kB\nMemAvailable: 1 kB", 2048, 1024},
      {"", 0, 0},
      {"MemTotal: garbage kB\n", 0, 0},
  };
  for (const auto& r : rows) {
    auto m = parse_meminfo(r.text);
    EXPECT_EQ(m.total_bytes, r.total) << r.text;
    EXPECT_EQ(m.available_bytes, r.available) << r.text;
  }
}

TEST(Cpuinfo, BlocksWithBrandAndClock) {
  const char* text =
      "processor\t: 0\nvendor_id\t: AuthenticAMD\nmodel name\t: AMD EPYC 9654 96-Core Processor\n"
      "cpu MHz\t\t: 2096.013\n\nprocessor\t: 1\nmodel name\t: AMD EPYC 9654 96-Core Processor\n"
      "cpu MHz\t\t: 3700.5\n\n";
  auto entries = parse_cpuinfo(text);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].index, 0u);
  EXPECT_EQ(entries[1].index, 1u);
  EXPECT_EQ(entries[0].model_name, "AMD EPYC 9654 96-Core Processor");
  EXPECT_FLOAT_EQ(*entries[0].mhz, 2096.013f);
  EXPECT_FLOAT_EQ(*entries[1].mhz, 3700.5f);
}

TEST(Cpuinfo, WithoutModelNameOrClock) {
  // An ARM table: processors without "model name" or "cpu MHz".
  auto entries =
      parse_cpuinfo("processor\t: 0\nBogoMIPS\t: 50.00\n\nprocessor\t: 1\n\nHardware : x\n");
  // The closing "Hardware" block has no "processor" line, so it must not count as a third
  // processor.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].model_name, "");
  EXPECT_FALSE(entries[1].mhz.has_value());
  EXPECT_TRUE(parse_cpuinfo("").empty());
}

TEST(ProcStat, PerProcessorTimes) {
  const char* text =
      "cpu  21535 0 11408 606007 435 0 690 0 0 0\n"
      "cpu0 100 10 50 800 40 0 0 0 0 0\n"
      "cpu3 1 2 3 4\n"
      "intr 12345 0 0\nctxt 99\n";
  auto times = parse_proc_stat(text);
  // Only the cpu0 and cpu3 lines count. The "cpu" line sums up all processors, and taking it for
  // one of them would add a false entry.
  ASSERT_EQ(times.size(), 2u);
  // The total is 100 + 10 + 50 + 800 + 40 = 1000. Idle time is the fourth figure plus the fifth,
  // the time spent waiting for I/O: 800 + 40 = 840.
  EXPECT_EQ(times[0].total, 1000u);
  EXPECT_EQ(times[0].idle, 840u);
  // A line with only four figures is still accepted, with nothing added for the missing ones: 1 +
  // 2 + 3 + 4 = 10, of which 4 are idle. The key is the processor's number, not its position.
  EXPECT_EQ(times[3].total, 10u);
  EXPECT_EQ(times[3].idle, 4u);
  // Asked with count, because operator[] would add an entry for the absent processor.
  EXPECT_FALSE(times.count(1));
}

TEST(ProcStat, LoadBetweenTwoReadings) {
  struct row {
    cpu_times before, after;
    float load;
  };
  const row rows[] = {
      {{800, 1000}, {900, 1200}, 50.0f},   // 100 idle of 200
      {{800, 1000}, {1000, 1200}, 0.0f},   // all idle
      {{800, 1000}, {800, 1100}, 100.0f},  // no idle
      {{800, 1000}, {800, 1000}, 0.0f},    // no time passed
      {{800, 1000}, {700, 900}, 0.0f},     // counters went back (processor hot-plugged)
  };
  // Each reading holds the idle time first and then the total. Equal totals would mean a division
  // by zero, and totals that went back give no usable difference, so both count as no load.
  for (const auto& r : rows) EXPECT_FLOAT_EQ(cpu_load(r.before, r.after), r.load);
}

TEST(MountTable, EntriesAndDisks) {
  const char* text =
      "proc /proc proc rw,relatime 0 0\n"
      "/dev/vda / ext4 rw,relatime 0 0\n"
      "/dev/sdb1 /mnt/my\\040data xfs rw 0 0\n"
      "/dev/loop3 /snap/core/1 squashfs ro 0 0\n"
      "/dev/sr0 /media/cd iso9660 ro 0 0\n"
      "tmpfs /run tmpfs rw 0 0\n"
      "overlay /var/lib/docker/overlay2/x/merged overlay rw 0 0\n"
      "broken-line\n";
  auto entries = parse_mount_table(text);
  // Seven of the eight lines are entries; the one without further fields is dropped.
  ASSERT_EQ(entries.size(), 7u);
  // The table writes a space in a path as the octal escape \040, which has to be undone before the
  // path can be used.
  EXPECT_EQ(entries[2].mount_point, "/mnt/my data");
  std::vector<std::string> disks;
  for (const auto& e : entries) {
    if (is_disk_mount(e)) disks.push_back(e.mount_point);
  }
  // A source below /dev/ is not enough: the squashfs loop device and the CD are left out just like
  // proc, tmpfs and overlay.
  EXPECT_EQ(disks, (std::vector<std::string>{"/", "/mnt/my data"}));
}

TEST(WslDistroDrive, SettingsCases) {
  struct row {
    const char* settings;
    std::string drive;
  };
  // Three answers must stay apart. "C" means that the JSON holds no such member, an empty string
  // that the text is not JSON or the member is not a string, and a zero character that the member
  // is an empty string. The letter is the first whole character, so "Ä" keeps both of its UTF-8
  // bytes, and its case is not changed.
  const row rows[] = {
      {R"({"CustomWslDistroDir":"D:\\DockerData"})", "D"},
      {R"({"CustomWslDistroDir":"d:\\DockerData"})", "d"},
      {R"({"CustomWslDistroDir":"Ä:\\x"})", "Ä"},
      {R"({"CustomWslDistroDir":""})", std::string(1, '\0')},
      {R"({"CustomWslDistroDir":5})", ""},
      {R"({"CustomWslDistroDir":null})", ""},
      {R"({"openUIOnStartupDisabled":true})", "C"},
      {"{}", "C"},
      {"[1,2]", "C"},
      {"not json", ""},
      {"", ""},
  };
  for (const auto& r : rows) EXPECT_EQ(wsl_distro_drive(r.settings), r.drive) << r.settings;
}

TEST(DockerDisk, ChoiceTable) {
  // The third mount point contains both a capital C and a small d. It shows that a letter is
  // looked for anywhere in a mount point, with its case, and that the first match wins: "C" gives
  // 100 and "d" gives 300.
  const std::vector<disk> windows = {{"C:\\", 100}, {"D:\\", 200}, {"E:\\Mount\\Cdata\\", 300}};
  const std::vector<disk> roots = {{"C:\\", 100}, {"D:\\", 200}};
  const std::vector<disk> linux_disks = {
      {"/", 10}, {"/var", 20}, {"/var/lib/docker", 30}, {"/srv", 40}};
  struct row {
    const char* what;
    const std::vector<disk>* disks;
    docker_data_hint hint;
    std::uint64_t free;
  };
  const std::vector<disk> none;
  // A hint holds the data root first and the settings text second. For a data root the deepest
  // mount above it wins: /var/lib/containerd/x lies below /var, not below /var/lib/docker, and
  // gives 20. /srvdata only begins like /srv and falls to the root disk with 10. A drive that
  // matches nothing gives 0, while an unknown drive gives the first disk.
  const row rows[] = {
      {"no settings file: first disk", &windows, {std::nullopt, std::nullopt}, 100},
      {"settings without member: C", &windows, {std::nullopt, "{}"}, 100},
      {"member on D", &windows, {std::nullopt, R"({"CustomWslDistroDir":"D:\\x"})"}, 200},
      {"lower-case d matches no drive root",
       &roots,
       {std::nullopt, R"({"CustomWslDistroDir":"d:\\x"})"},
       0},
      {"but any mount point holding the letter",
       &windows,
       {std::nullopt, R"({"CustomWslDistroDir":"d:\\x"})"},
       300},
      {"empty member matches none", &windows, {std::nullopt, R"({"CustomWslDistroDir":""})"}, 0},
      {"member not a string: first", &windows, {std::nullopt, R"({"CustomWslDistroDir":1})"}, 100},
      {"unreadable JSON: first", &windows, {std::nullopt, "{"}, 100},
      {"data root on its own mount", &linux_disks, {"/var/lib/docker", std::nullopt}, 30},
      {"data root below a mount", &linux_disks, {"/var/lib/containerd/x", std::nullopt}, 20},
      {"prefix that is no folder", &linux_disks, {"/srvdata/docker", std::nullopt}, 10},
      {"data root on the root disk", &linux_disks, {"/home/docker", std::nullopt}, 10},
      {"relative data root: first", &linux_disks, {"docker", std::nullopt}, 10},
      {"no data root: first", &linux_disks, {std::nullopt, std::nullopt}, 10},
      {"no disks", &none, {"/var/lib/docker", std::nullopt}, 0},
      {"no disks, no hint", &none, {std::nullopt, std::nullopt}, 0},
  };
  for (const auto& r : rows) EXPECT_EQ(docker_disk_free_bytes(*r.disks, r.hint), r.free) << r.what;
}

TEST(NetworkType, FilterSortJoin) {
  struct row {
    std::vector<std::string> names;
    std::string joined;
  };
  // The filter heeds case, so "VETHERNET" and "npcap" pass while "vEthernet" and "Npcap" do not.
  // Sorting goes by character code, which puts "Zeta" before "eth0".
  const row rows[] = {
      {{"Wi-Fi", "Ethernet"}, "Ethernet, Wi-Fi"},
      {{"vEthernet (WSL)", "Ethernet", "Npcap Loopback Adapter"}, "Ethernet"},
      {{"VETHERNET", "npcap"}, "VETHERNET, npcap"},
      {{"wlan0", "Zeta", "eth0"}, "Zeta, eth0, wlan0"},
      {{"eth0"}, "eth0"},
      {{}, ""},
      {{"vEthernet (Default Switch)"}, ""},
  };
  for (const auto& r : rows) EXPECT_EQ(network_type(r.names), r.joined);
}

TEST(Units, MemoryAndDisk) {
  EXPECT_EQ(memory_mib(8589934592ull), 8192.0f);
  EXPECT_EQ(memory_mib(0), 0.0f);
  EXPECT_EQ(disk_mib(1048576ull * 1536), 1536.0f);
  // Fractions are kept here, unlike in the GPU figures: 1572864 / 1048576 = 1.5.
  EXPECT_FLOAT_EQ(memory_mib(1572864), 1.5f);
}

TEST(OverviewJson, KeyOrderAndShortestFloats) {
  SystemOverview o;
  o.total_ram = 8192.0f;
  // Must be written as 0.1. Widened to double first, the same value would print as
  // 0.10000000149011612.
  o.used_ram = 0.1f;
  o.os_name = "linux";
  o.system_name = "Linux";
  o.cpu_info = {{"AMD \"EPYC\"", 2096.013f, 12.5f}, {"AMD \"EPYC\"", 3700.0f, 0.0f}};
  o.network_type = "eth0, wlan0";
  o.free_disk_space = 23539.65f;
  EXPECT_EQ(overview_json(o).text,
            R"({"total_ram":8192.0,"used_ram":0.1,"os_name":"linux","system_name":"Linux",)"
            R"("cpu_info":[{"name":"AMD \"EPYC\"","frequency":2096.013,"usage":12.5},)"
            R"({"name":"AMD \"EPYC\"","frequency":3700.0,"usage":0.0}],)"
            R"("network_type":"eth0, wlan0","free_disk_space":23539.65})");
  // An overview without facts still writes its keys, with zeros, empty strings and an empty list.
  EXPECT_EQ(overview_json(SystemOverview{}).text,
            R"({"total_ram":0.0,"used_ram":0.0,"os_name":"","system_name":"","cpu_info":[],)"
            R"("network_type":"","free_disk_space":0.0})");
}

}  // namespace
