#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "CorvaneCore/Cloud/CloudProviderBrowserLauncher.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

TEST(CloudProviderBrowserLauncher, StartsTheOpenerWithTheURLAsItsOnlyArgumentAndReportsAMissingOne) {
    testing::TempDir folder;
    // A stand-in opener that records its arguments, so no browser opens during the tests.
    const auto opener = folder.write("opener.sh", "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.args\"\n");
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    const std::string url = "https://auth.example.com/authorize?a=1&b=two words;$(id)";
    ASSERT_TRUE(CloudProviderBrowserLauncher::open(url, opener.string()));
    const auto recorded = folder / "opener.sh.args";
    for (int attempt = 0; attempt < 500 && !std::filesystem::exists(recorded); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream in(recorded);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "1|" + url + "|");

    EXPECT_FALSE(CloudProviderBrowserLauncher::open(url, (folder / "no-such-opener").string()));
}

} // namespace
} // namespace corvane
