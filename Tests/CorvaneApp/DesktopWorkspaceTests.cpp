/*
 * Runs a workspace against a temporary home and a scripted process runner, so no real file manager
 * is opened. What the workspace returns is checked together with the calls the runner recorded.
 */
#include <gtest/gtest.h>

#include "CorvaneApp/Model/DesktopWorkspace.hpp"
#include "CorvaneCore/Files/FileReviewActions.hpp"
#include "CorvaneCore/Foundation/ScriptedProcessRunner.hpp"

#include <algorithm>
#include "Support/TempDir.hpp"

namespace corvane::app {
namespace {

TEST(DesktopWorkspaceTest, RevealsThroughTheFileManagerAndOpensNoOtherPlatformsAddresses) {
    corvane::testing::TempDir home;
    const auto item = home.write("Downloads/a b.zip", "z");
    auto runner = std::make_shared<ScriptedProcessRunner>();
    runner->scriptAnyArguments("/usr/bin/gdbus", ProcessOutput{0, "()", ""});
    DesktopWorkspace workspace(home.path(), runner);

    // The recorded calls are checked as well as the result: an address that was refused only after
    // a process had started would still return false.
    EXPECT_FALSE(workspace.openURL("x-apple.systempreferences:com.apple.preference.security?Privacy_Camera"));
    EXPECT_TRUE(runner->invocations().empty());

    EXPECT_TRUE(workspace.revealInFileManager(item));
    const auto calls = runner->invocations();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].executablePath, "/usr/bin/gdbus");
    // The file's address has to arrive as one argument, in the bracketed and quoted text form of a
    // string list.
    EXPECT_NE(std::find(calls[0].arguments.begin(), calls[0].arguments.end(), "['" + fileURI(item.string()) + "']"),
              calls[0].arguments.end());

    // A file manager that refuses, and then no opener at all: not reported as shown.
    auto refusing = std::make_shared<ScriptedProcessRunner>();
    // Nothing is scripted on this runner.
    DesktopWorkspace unavailable(home.path(), refusing);
    EXPECT_FALSE(unavailable.revealInFileManager(home / "Downloads/missing.zip"));
}

} // namespace
} // namespace corvane::app
