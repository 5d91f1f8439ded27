// The app's system monitor watches the volume that holds the home and "/" where that is another,
// over stand-in volumes: whichever runs low carries the snapshot's storage, and the free-storage
// card names it.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "CorvaneApp/Model/SystemMonitorService.hpp"
#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Foundation/CorvaneSettings.hpp"
#include "CorvaneCore/Insights/RecommendationEngine.hpp"
#include "Support/TempDir.hpp"

namespace corvane::app {
namespace {

namespace fs = std::filesystem;

TEST(SystemMonitorServiceTest, LowStorageOnEitherWatchedVolumeReachesTheSnapshotAndIsNamed) {
    const testing::TempDir home;
    const CorvanePaths paths(home.path());
    const StorageMetric homeLow{"/home", 1000, 40, 40};
    const StorageMetric homeRoomy{"/home", 1000, 500, 500};
    const StorageMetric rootLow{"/", 1000, 96, 96};
    const StorageMetric rootRoomy{"/", 1000, 400, 400};
    const struct {
        const char* name;
        std::map<fs::path, StorageMetric> volumes;  // a volume left out cannot be read
        bool rootIsAnother;
        std::optional<StorageMetric> shown;
        std::optional<std::string> cardDetail;  // none: no free-storage card
    } cases[] = {
        {"home low, root roomy", {{"/home", homeLow}, {"/", rootRoomy}}, true, homeLow,
         "Available space on /home is below 10 percent."},
        {"home roomy, root low", {{"/home", homeRoomy}, {"/", rootLow}}, true, rootLow,
         "Available space on / is below 10 percent."},
        {"both low: the home's first", {{"/home", homeLow}, {"/", rootLow}}, true, homeLow,
         "Available space on /home is below 10 percent."},
        {"both roomy", {{"/home", homeRoomy}, {"/", rootRoomy}}, true, homeRoomy, std::nullopt},
        {"home unreadable, root low", {{"/", rootLow}}, true, rootLow, "Available space on / is below 10 percent."},
        {"one volume: root is not asked", {{"/home", homeRoomy}, {"/", rootLow}}, false, homeRoomy, std::nullopt},
    };
    const RecommendationEngine engine(CorvaneDistributionPolicy(), HomeLayoutKind::freedesktop);
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        SystemMonitorSources sources;
        sources.storageFolder = "/home";
        const auto volumes = row.volumes;
        const SystemMonitorService service(
            paths, sources, row.rootIsAnother ? std::optional<fs::path>("/") : std::nullopt,
            [volumes](const fs::path& volume) -> std::optional<StorageMetric> {
                const auto found = volumes.find(volume);
                if (found == volumes.end()) return std::nullopt;
                return found->second;
            });
        const auto snapshot = service.snapshot(CorvaneSettings{}, std::nullopt);
        EXPECT_EQ(snapshot.storage, row.shown);
        const auto cards = engine.recommendations(ScanReport{}, std::nullopt, PermissionReadinessReport{},
                                                  CorvaneSettings{}, snapshot);
        const auto card = std::find_if(cards.begin(), cards.end(), [](const auto& c) { return c.id == "low-free-storage"; });
        EXPECT_EQ(card != cards.end(), row.cardDetail.has_value());
        if (card != cards.end() && row.cardDetail) {
            EXPECT_EQ(card->detail, *row.cardDetail);
        }
    }
}

} // namespace
} // namespace corvane::app
