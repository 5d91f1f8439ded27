// menu-dashboard on a home that lies on a volume of its own: free space is that volume's and names
// it, as in the agent, the widget and the Monitor; memory is in binary units, as in the popover.

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Bench/BenchCommandTest.hpp"
#include "CorvaneCore/Foundation/LocaleFormatters.hpp"

namespace corvane {
namespace {

// A memory-backed volume most Linux systems mount apart from "/".
constexpr const char* kOtherVolume = "/dev/shm";

bool onAnotherVolumeThanRoot(const char* folder) {
    struct stat root {};
    struct stat other {};
    return ::stat("/", &root) == 0 && ::stat(folder, &other) == 0 && S_ISDIR(other.st_mode) && root.st_dev != other.st_dev &&
           ::access(folder, W_OK) == 0;
}

class BenchMenuDashboardVolumeTest : public BenchCommandTest {};

TEST_F(BenchMenuDashboardVolumeTest, TheHomesOwnVolumeIsMeasuredAndNamed) {
    if (!onAnotherVolumeThanRoot(kOtherVolume)) GTEST_SKIP() << kOtherVolume << " is not a volume of its own here";
    testing::ScopedEnvironment tmp;
    tmp.set("TMPDIR", kOtherVolume);
    const testing::TempDir home;
    struct statvfs volume {};
    ASSERT_EQ(::statvfs(home.path().c_str(), &volume), 0);
    const auto total = static_cast<std::int64_t>(volume.f_blocks) * static_cast<std::int64_t>(volume.f_frsize);

    const auto dashboard = run({"menu-dashboard", "--home", home.path().string(), "--samples", "1"});
    std::string storage;
    std::string memory;
    for (const auto& card : dashboard.at("cards")) {
        if (card.at("kind") == "storage") storage = card.at("detail").get<std::string>();
        if (card.at("kind") == "memory") memory = card.at("value").get<std::string>();
    }
    EXPECT_EQ(storage, formatFileSize(total) + " total on " + kOtherVolume) << dashboard.dump();
    EXPECT_NE(memory.find("iB"), std::string::npos) << memory;
}

} // namespace
} // namespace corvane
