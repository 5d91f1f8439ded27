/*
 * Drives CloudProviderBrowserLauncher::openThroughPage with real files and a shell script in place
 * of the browser. The first test follows an address full of markup and shell characters into an
 * HTML page, then checks what the script received, the modes of folder and page, and the escaping.
 * The second offers hand-off folders that must be refused and looks for pages left behind.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "CorvaneCore/Cloud/CloudProviderBrowserLauncher.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

std::string launcherRead(const fs::path& file) {
    std::ifstream in(file);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(CloudProviderBrowserLauncher, TheAddressReachesTheOpenerOnlyThroughAPrivatePageNeverAsAnArgument) {
    testing::TempDir folder;
    // A stand-in opener that records its arguments, so no browser opens during the tests.
    const auto opener = folder.write("opener.sh", "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.args\"\n");
    // The script needs the execute bit to be started. Its printf repeats the format for each
    // argument, so a single path gives "1|path|", and the final rename means the .args file is
    // complete as soon as it exists.
    fs::permissions(opener, fs::perms::owner_all);
    const fs::path handoff = folder.path() / "private";
    const std::string url = "https://auth.example.com/authorize?a=1&state=S\"><b>&b=two words;$(id)";
    ASSERT_TRUE(CloudProviderBrowserLauncher::openThroughPage(url, opener.string(), handoff));
    const auto recorded = folder / "opener.sh.args";
    // The opener may still be running when the call returns, so this polls for up to 500 x 10 ms,
    // five seconds.
    for (int attempt = 0; attempt < 500 && !fs::exists(recorded); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const fs::path page = handoff / "sign-in.html";
    EXPECT_EQ(launcherRead(recorded), "1|" + page.string() + "|");

    // The page is the owner's alone, in a folder no one else may enter, and sends the browser on.
    struct stat info {};
    ASSERT_EQ(::stat(handoff.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(page.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Ampersands, the quote and the angle brackets become entities, while the spaces, the
    // semicolon and $(id) stay as they are.
    const std::string escaped = "https://auth.example.com/authorize?a=1&amp;state=S&quot;&gt;&lt;b&gt;&amp;b=two words;$(id)";
    EXPECT_EQ(launcherRead(page), CloudProviderBrowserLauncher::handoffPage(url));
    EXPECT_NE(launcherRead(page).find("<meta http-equiv=\"refresh\" content=\"0;url=" + escaped + "\">"), std::string::npos);
    EXPECT_EQ(launcherRead(page).find(url), std::string::npos) << "never written unescaped";

    EXPECT_FALSE(CloudProviderBrowserLauncher::openThroughPage(url, (folder / "no-such-opener").string(), handoff));
}

TEST(CloudProviderBrowserLauncher, AFolderOthersMayEnterOrALinkIsNeverWrittenTo) {
    testing::TempDir folder;
    const auto opener = folder.write("opener.sh", "#!/bin/sh\n");
    fs::permissions(opener, fs::perms::owner_all);
    const fs::path open = folder.mkdir("open");
    fs::permissions(open, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    const fs::path target = folder.mkdir("target");
    fs::permissions(target, fs::perms::owner_all, fs::perm_options::replace);
    const fs::path link = folder.path() / "link";
    // The target has mode 0700, so being a link is what makes this path unfit.
    fs::create_directory_symlink(target, link);
    for (const auto& unfit : {open, link, fs::path("relative/folder")}) {
        EXPECT_FALSE(CloudProviderBrowserLauncher::openThroughPage("https://auth.example.com/a?state=s", opener.string(), unfit))
            << unfit;
    }
    // A page written through the link would land in target, so both real folders are checked.
    EXPECT_FALSE(fs::exists(open / "sign-in.html"));
    EXPECT_FALSE(fs::exists(target / "sign-in.html"));
}

} // namespace
} // namespace corvane
