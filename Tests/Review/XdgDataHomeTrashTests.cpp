// A home whose XDG base folders are set to other folders (XDG_DATA_HOME=H/.xdgdata,
// XDG_CONFIG_HOME=H/.xdgconfig): every move to the Trash lands in the home Trash where the desktop
// looks, $XDG_DATA_HOME/Trash, and the Trash bins list that one; nothing appears at the default
// ~/.local/share/Trash.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "CorvaneCore/Actions/ActionExecutor.hpp"
#include "CorvaneCore/Cleanup/TrashReview.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/Review/PrivacyCleanupExecutor.hpp"
#include "Support/ScopedEnvironment.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

ScanCandidate trashCandidate(CorvaneModule module, CandidateKind kind, std::string path) {
    ScanCandidate candidate;
    candidate.module = module;
    candidate.kind = kind;
    candidate.displayName = fs::path(path).filename().string();
    candidate.path = std::move(path);
    candidate.safety = SafetyClassification::reviewRecommended;
    candidate.behavior = RemovalBehavior::moveToTrash;
    return candidate;
}

TEST(XdgDataHomeTrash, EveryMoveLandsInTheSetDataFolderAndTheBinsListIt) {
    testing::TempDir temp;
    const fs::path home = temp.mkdir("home");
    corvane::testing::ScopedEnvironment environment;
    environment.set("CORVANE_HOME_LAYOUT", nullptr);
    environment.set("XDG_DATA_HOME", (home / ".xdgdata").string().c_str());
    environment.set("XDG_CONFIG_HOME", (home / ".xdgconfig").string().c_str());
    temp.write("home/Documents/old.txt", "old");
    temp.write("home/.xdgconfig/google-chrome/Default/History", "history");

    // The executor's own Trash (no services given), as every "Move to Trash" runs.
    const ActionExecutor executor(home / "quarantine", home);
    const auto file = trashCandidate(CorvaneModule::files, CandidateKind::largeFile, "~/Documents/old.txt");
    const auto now = std::chrono::system_clock::now();
    const auto moved = executor.execute(file, executor.issueConfirmationToken(file, 300, now), false, false);
    EXPECT_EQ(moved.status, ActionExecutionStatus::completed) << moved.message;

    // A privacy clean, as `corvane-bench privacy-clean` runs it.
    const PrivacyCleanupExecutor privacy(home);
    const auto trace = trashCandidate(CorvaneModule::guardModule, CandidateKind::privacyItem,
                                      "~/.xdgconfig/google-chrome/Default/History");
    const auto token = ActionConfirmationToken::issue(trace, 300, now);
    const auto cleared = privacy.clear(trace, &token, false);
    EXPECT_EQ(cleared.status, ActionExecutionStatus::completed) << cleared.message;

    EXPECT_EQ(readText(home / ".xdgdata/Trash/files/old.txt"), "old");
    EXPECT_EQ(readText(home / ".xdgdata/Trash/files/History"), "history");
    EXPECT_TRUE(fs::exists(home / ".xdgdata/Trash/info/old.txt.trashinfo"));
    EXPECT_FALSE(fs::exists(home / ".local/share/Trash"));
    EXPECT_FALSE(fs::exists(home / ".local"));

    // The Trash review and the bins of Clean → Trash Bins show that bin.
    ScanContext context;
    context.homeDirectory = home;
    context.homeLayout = HomeLayout::fromProcessEnvironment(home);
    context.maximumTraversalDepth = 12;
    const auto review = reviewTrash(context, nullptr);
    ASSERT_EQ(review.bins.size(), 1u);
    EXPECT_EQ(review.bins[0].candidate.path, "~/.xdgdata/Trash");
    EXPECT_EQ(review.bins[0].itemCount, 2);
    EXPECT_FALSE(fs::exists(home / ".local"));
}

} // namespace
} // namespace corvane
