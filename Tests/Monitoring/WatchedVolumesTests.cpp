// Which volumes the programs watch for space, over a table of devices in place of mounts.

#include <gtest/gtest.h>

#include <map>

#include "CorvaneCore/Monitoring/WatchedVolumes.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

TEST(WatchedVolumesTest, TheHomesVolumeAndTheRootWhereItIsAnother) {
    // Devices by path: anything not listed lies on its nearest listed parent's device.
    const auto devices = [](std::map<fs::path, std::uint64_t> table) {
        return [table](const fs::path& path) -> std::optional<std::uint64_t> {
            for (fs::path at = path;; at = at.parent_path()) {
                if (const auto found = table.find(at); found != table.end()) return found->second;
                if (!at.has_relative_path()) return std::nullopt;
            }
        };
    };
    const struct {
        const char* name;
        fs::path home;
        std::map<fs::path, std::uint64_t> table;
        std::vector<fs::path> volumes;
    } cases[] = {
        {"one volume", "/home/me", {{"/", 1}}, {"/"}},
        {"the home's own volume", "/home/me", {{"/", 1}, {"/home", 2}}, {"/home", "/"}},
        {"a home that is its volume", "/srv/me", {{"/", 1}, {"/srv/me", 3}}, {"/srv/me", "/"}},
        {"nested mounts", "/data/users/me", {{"/", 1}, {"/data", 2}, {"/data/users", 3}}, {"/data/users", "/"}},
        {"a home not made yet", "/home/new", {{"/", 1}, {"/home", 2}}, {"/home", "/"}},
        {"written untidily", "/home//me/./", {{"/", 1}, {"/home", 2}}, {"/home", "/"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(watchedVolumes(row.home, devices(row.table)), row.volumes);
    }
}

TEST(WatchedVolumesTest, AReadableHomeOnThisMachineLiesOnAVolumeThatHoldsIt) {
    const testing::TempDir home;
    const auto volumes = watchedVolumes(home.path());
    ASSERT_FALSE(volumes.empty());
    const auto relative = fs::weakly_canonical(home.path()).lexically_relative(volumes.front());
    EXPECT_FALSE(relative.empty());
    EXPECT_NE(*relative.begin(), "..") << volumes.front();
    EXPECT_EQ(volumes.back(), "/");
}

} // namespace
} // namespace corvane
