/*
 * Checks the readers for memory, processor, thermal, power and disk information that Linux
 * publishes under /proc and /sys. The parsing tests hand text straight to static functions, the
 * tree tests point a reader at a temporary folder laid out like the kernel's, and the live test
 * reads the running machine. Across them, a missing or malformed source must give an absent value
 * or an empty list, and a number too large must saturate. Tree tests add their extra files and
 * links before they ask for readings.
 */
#include "CorvaneCore/Platform/LinuxSystemReadings.hpp"

#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "Support/TempDir.hpp"

namespace corvane {
namespace {

using corvane::testing::TempDir;
using namespace std::string_literals;

// Numbers beyond this bound are expected to stop here instead of wrapping around or being dropped.
constexpr std::int64_t kReadingsMax = std::numeric_limits<std::int64_t>::max();

// A kB value is multiplied by 1024 and a value without a unit stays a plain count, so
// HugePages_Total remains 4. An unknown unit, a negative number or a line of another shape loses
// that line without spoiling the rest.
TEST(LinuxSystemReadingsParsing, MemoryInformationInBytesWithUnitsAndSaturation) {
    const auto values = LinuxSystemReadings::parseMemoryInformation(
        "MemTotal:       16314624 kB\n"
        "SwapFree:              0 kB\n"
        "HugePages_Total:       4\n"
        "Huge:   99999999999999999999 kB\n"
        "Odd:        12 MB\n"
        "not a line\n"
        "Negative:     -5 kB\n");
    EXPECT_EQ(values.at("MemTotal"), 16314624LL * 1024);
    EXPECT_EQ(values.at("SwapFree"), 0);
    EXPECT_EQ(values.at("HugePages_Total"), 4);
    EXPECT_EQ(values.at("Huge"), kReadingsMax);
    EXPECT_FALSE(values.contains("Odd"));
    EXPECT_FALSE(values.contains("Negative"));
    // MemTotal, SwapFree, HugePages_Total and Huge are the four kept; the count would expose a key
    // made from "not a line".
    EXPECT_EQ(values.size(), 4u);
}

TEST(LinuxSystemReadingsParsing, CountersProcessorTimesAndUptime) {
    const auto counters = LinuxSystemReadings::parseVirtualMemoryCounters(
        "pswpin 17\npswpout 1234\nhuge 184467440737095516150\nbroken line here\n");
    EXPECT_EQ(counters.at("pswpout"), 1234);
    EXPECT_EQ(counters.at("huge"), kReadingsMax);
    EXPECT_FALSE(counters.contains("broken"));

    // The wanted line is the one labelled exactly cpu. It stands second here, so neither the intr
    // line before it nor the cpu0 line after it may be taken.
    const auto times = LinuxSystemReadings::parseProcessorTimes(
        "intr 1 2 3\ncpu  10 20 30 40 50 6 7 8 0 0\ncpu0 1 1 1 1 1 1 1 1 0 0\n");
    ASSERT_TRUE(times);
    EXPECT_EQ(*times, (ProcessorTimes{10, 20, 30, 40, 50, 6, 7, 8}));
    // Eight fields add up: 10+20+30+40+50+6+7+8 = 171. The two trailing zeros in the line are not
    // part of the result.
    EXPECT_EQ(times->total(), 171u);
    // Idle time is the fourth and fifth field together, 40+50 = 90.
    EXPECT_EQ(times->idleTotal(), 90u);
    // Older kernels print four fields; the rest count as 0.
    EXPECT_EQ(LinuxSystemReadings::parseProcessorTimes("cpu 1 2 3 4\n"), (ProcessorTimes{1, 2, 3, 4, 0, 0, 0, 0}));
    // A line for a single core is no substitute for the missing total.
    EXPECT_FALSE(LinuxSystemReadings::parseProcessorTimes("cpu0 1 2 3 4 5\n"));

    // The first of the two numbers is the uptime; the second is ignored.
    EXPECT_EQ(LinuxSystemReadings::parseUptime("12345.67 54321.00\n"), 12345.67);
    EXPECT_FALSE(LinuxSystemReadings::parseUptime("soon"));
    EXPECT_FALSE(LinuxSystemReadings::parseUptime(""));
}

// Mount points are compared whole and after decoding. The optional fields before the lone dash
// vary from none to two in these lines, so the source device has to be located from the dash, not
// by a fixed column.
TEST(LinuxSystemReadingsParsing, TheLastMountOfThePathWinsAndEscapesAreDecoded) {
    const std::string mountinfo =
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "40 22 0:35 / /home rw - btrfs /dev/nvme0n1p2 rw,subvol=/home\n"
        "41 22 8:17 / /mnt/my\\040disk rw - ext4 /dev/sdb1 rw\n"
        "50 22 253:0 / / rw master:3 shared:7 - ext4 /dev/mapper/root rw\n";
    using Entry = LinuxSystemReadings::MountEntry;
    // Mounts 22 and 50 both cover /. The later one hides the earlier, so the answer is 253:0 and
    // not 8:1.
    EXPECT_EQ(LinuxSystemReadings::parseMountInformation(mountinfo, "/"), (Entry{"253:0", "/dev/mapper/root"}));
    EXPECT_EQ(LinuxSystemReadings::parseMountInformation(mountinfo, "/home"), (Entry{"0:35", "/dev/nvme0n1p2"}));
    // The file spells the space as octal 040, which is 32, while callers pass an ordinary path.
    EXPECT_EQ(LinuxSystemReadings::parseMountInformation(mountinfo, "/mnt/my disk"), (Entry{"8:17", "/dev/sdb1"}));
    // A folder that merely leads to a mount point is not a match.
    EXPECT_FALSE(LinuxSystemReadings::parseMountInformation(mountinfo, "/mnt"));
}

// The whole text must be a number with an optional sign. A leading blank, a lone sign or a
// trailing fraction gives no value, while too many digits give the maximum.
TEST(LinuxSystemReadingsParsing, SaturatingIntegers) {
    const struct {
        const char* text;
        std::optional<std::int64_t> value;
    } cases[] = {
        {"42", 42},   {"+7", 7},      {"-7", -7},       {"99999999999999999999", kReadingsMax},
        {"", {}},     {"-", {}},      {" 4", {}},       {"4.5", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(parseSaturatingInteger(c.text), c.value) << c.text;
}

// A small /proc and /sys as the kernel lays them out.
class LinuxSystemReadingsTree : public ::testing::Test {
protected:
    // Zone 1 is written before zone 0 and BAT0 before AC, so the sorted results expected later do
    // not follow from the order of creation. Zone 0 has no temperature, and a cooling device sits
    // beside the zones to be passed over.
    void SetUp() override {
        tree.write("proc/meminfo", "MemTotal: 16777216 kB\nSwapTotal: 2097152 kB\nSwapFree: 1048576 kB\n");
        tree.write("proc/vmstat", "pswpin 3\npswpout 1234\n");
        tree.write("proc/stat", "cpu  1 2 3 4 5 6 7 8 0 0\n");
        tree.write("proc/uptime", "360.50 700.00\n");
        // The entries are separated by NUL bytes. The s suffix keeps them; a plain literal
        // converted to a string would end at the first one.
        tree.write("proc/device-tree/compatible", "apple,j274\0apple,t8103\0apple,arm-platform\0"s);
        tree.write("sys/class/thermal/thermal_zone1/type", "x86_pkg_temp\n");
        tree.write("sys/class/thermal/thermal_zone1/temp", "47500\n");
        tree.write("sys/class/thermal/thermal_zone0/type", "acpitz\n");
        tree.write("sys/class/thermal/cooling_device0/type", "Processor\n");
        tree.write("sys/class/power_supply/BAT0/type", "Battery\n");
        tree.write("sys/class/power_supply/BAT0/status", "Discharging\n");
        tree.write("sys/class/power_supply/BAT0/cycle_count", "42\n");
        tree.write("sys/class/power_supply/AC/type", "Mains\n");
        tree.write("sys/class/power_supply/AC/online", "1\n");
    }

    // Builds a new reader over the tree, so a test can add files first and then call this.
    LinuxSystemReadings readings() const { return LinuxSystemReadings(tree / "proc", tree / "sys"); }

    // /sys/dev/block/<number> as a link to the device's folder, as sysfs has it.
    void blockDevice(const std::string& number, const std::string& devicePath) const {
        tree.mkdir("sys/" + devicePath);
        tree.mkdir("sys/dev/block");
        // The link is relative to its own folder: two steps up from sys/dev/block is sys, where
        // devicePath begins. The same holds for sys/class/block below.
        std::filesystem::create_symlink("../../" + devicePath, tree / ("sys/dev/block/" + number));
        tree.mkdir("sys/class/block");
        const auto name = std::filesystem::path(devicePath).filename().string();
        // A second way in, by device name, for mounts whose device number has no entry under
        // dev/block.
        std::filesystem::create_symlink("../../" + devicePath, tree / ("sys/class/block/" + name));
    }
    void partition(const std::string& number, const std::string& devicePath) const {
        blockDevice(number, devicePath);
        // The presence of this file marks a folder as a partition of the disk in the parent
        // folder. Its content is the same for sda2 and nvme0n1p3, so the tests put no weight on
        // the number.
        tree.write("sys/" + devicePath + "/partition", "2\n");
    }

    TempDir tree;
};

TEST_F(LinuxSystemReadingsTree, ReadsMemoryCountersTimesZonesSuppliesAndTheDeviceTree) {
    const auto system = readings();
    const auto memory = system.memoryInformation();
    ASSERT_TRUE(memory);
    // 2097152 kB times 1024 is 2147483648 bytes, one more than a signed 32-bit integer can hold.
    EXPECT_EQ(memory->at("SwapTotal"), 2147483648);
    EXPECT_EQ(system.virtualMemoryCounters()->at("pswpout"), 1234);
    EXPECT_EQ(system.processorTimes()->user, 1u);
    EXPECT_EQ(system.uptimeSeconds(), 360.5);
    EXPECT_EQ(system.deviceTreeCompatible(), (std::vector<std::string>{"apple,j274", "apple,t8103", "apple,arm-platform"}));

    const auto zones = system.thermalZones();
    ASSERT_EQ(zones.size(), 2u);
    // A zone without a readable temperature is still listed, with the value absent.
    EXPECT_EQ(zones[0], (ThermalZone{"thermal_zone0", "acpitz", std::nullopt}));
    // The kernel gives thousandths of a degree, so 47500 reads as 47.5.
    EXPECT_EQ(zones[1], (ThermalZone{"thermal_zone1", "x86_pkg_temp", 47.5}));

    const auto supplies = system.powerSupplies();
    ASSERT_EQ(supplies.size(), 2u);
    EXPECT_EQ(supplies[0].name, "AC");
    EXPECT_EQ(supplies[1].name, "BAT0");
    EXPECT_EQ(*supplies[1].attribute("status"), "Discharging");
    EXPECT_EQ(supplies[1].integerAttribute("cycle_count"), 42);
    // Text attributes come back as a pointer, null when the supply has no such file, so callers
    // must test it before dereferencing.
    EXPECT_EQ(supplies[1].attribute("health"), nullptr);
}

// Machines lack some of these files, so absence has to come back as a value and not as an
// exception.
TEST_F(LinuxSystemReadingsTree, AnEmptyTreeGivesNoReadings) {
    const TempDir empty;
    const LinuxSystemReadings system(empty / "proc", empty / "sys");
    EXPECT_FALSE(system.memoryInformation());
    EXPECT_FALSE(system.virtualMemoryCounters());
    EXPECT_FALSE(system.processorTimes());
    EXPECT_FALSE(system.uptimeSeconds());
    EXPECT_TRUE(system.thermalZones().empty());
    EXPECT_TRUE(system.powerSupplies().empty());
    EXPECT_TRUE(system.deviceTreeCompatible().empty());
    EXPECT_FALSE(system.diskBehindMount("/"));
}

TEST_F(LinuxSystemReadingsTree, FindsTheWholeDiskBehindAMount) {
    tree.write("proc/self/mountinfo",
               "22 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
               "30 22 253:0 / /home rw - ext4 /dev/mapper/home rw\n"
               "31 22 8:16 / /data rw - xfs /dev/sdb rw\n"
               "32 22 0:40 / /srv rw - btrfs /dev/nvme0n1p3 rw\n"
               "33 22 0:41 / /tmp rw - tmpfs tmpfs rw\n");
    // The mount's number 8:2 leads through the link to the sda2 folder; that is a partition, so
    // the answer is its parent, sda.
    partition("8:2", "devices/pci0000:00/ata1/block/sda/sda2");
    blockDevice("8:16", "devices/pci0000:00/ata2/block/sdb");
    partition("259:3", "devices/pci0000:00/nvme/nvme0/block/nvme0n1/nvme0n1p3");
    blockDevice("253:0", "devices/virtual/block/dm-0");
    tree.mkdir("sys/devices/virtual/block/dm-0/slaves");
    // Four steps up from the slaves folder is sys/devices, from where the link goes down to the
    // partition the mapped device rests on.
    std::filesystem::create_symlink("../../../../pci0000:00/nvme/nvme0/block/nvme0n1/nvme0n1p3",
                                    tree / "sys/devices/virtual/block/dm-0/slaves/nvme0n1p3");

    const auto system = readings();
    EXPECT_EQ(system.diskBehindMount("/"), "sda");
    EXPECT_EQ(system.diskBehindMount("/home"), "nvme0n1");  // device-mapper → its partition → the disk
    EXPECT_EQ(system.diskBehindMount("/data"), "sdb");      // a whole disk is itself
    EXPECT_EQ(system.diskBehindMount("/srv"), "nvme0n1");   // anonymous device number: the mount source
    // The number 0:41 has no block device and the source, tmpfs, names none either, so no disk is
    // reported.
    EXPECT_FALSE(system.diskBehindMount("/tmp"));
    EXPECT_FALSE(system.diskBehindMount("/nowhere"));
}

} // namespace
} // namespace corvane

namespace corvane {
namespace {

// The running kernel's own files read as the fixtures are (the formats the parsers expect).
TEST(LinuxSystemReadingsLive, ThisMachinesKernelFilesParse) {
    // The default constructor reads the machine's own folders, so the checks below ask for
    // plausible values and not exact ones.
    const LinuxSystemReadings system;
    const auto memory = system.memoryInformation();
    ASSERT_TRUE(memory);
    EXPECT_GT(memory->at("MemTotal"), 0);
    EXPECT_TRUE(memory->contains("SwapTotal"));
    EXPECT_TRUE(system.virtualMemoryCounters()->contains("pswpout"));
    ASSERT_TRUE(system.processorTimes());
    EXPECT_GT(system.processorTimes()->total(), 0u);
    // A missing uptime becomes 0 and fails the comparison, instead of being read from an empty
    // optional.
    EXPECT_GT(system.uptimeSeconds().value_or(0), 0);
    EXPECT_GT(LinuxSystemReadings::pageSize(), 0);
    if (const auto disk = system.diskBehindMount("/")) {  // absent for an overlay root
        EXPECT_FALSE(disk->empty());
        // The result is a bare device name such as sda, never a path.
        EXPECT_EQ(disk->find('/'), std::string::npos);
    }
    for (const auto& supply : system.powerSupplies()) EXPECT_FALSE(supply.name.empty());
}

} // namespace
} // namespace corvane
