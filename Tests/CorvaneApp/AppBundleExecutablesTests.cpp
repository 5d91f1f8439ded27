#include <gtest/gtest.h>

#include <unistd.h>

#include "CorvaneApp/Model/AppBundleExecutables.hpp"
#include "Support/TempDir.hpp"

namespace corvane::app {
namespace {

std::filesystem::path executablesProgram(corvane::testing::TempDir& folder, const std::string& relative, bool executable = true) {
    const auto file = folder.write(relative, "#!/bin/sh\n");
    std::filesystem::permissions(file, executable ? std::filesystem::perms::owner_all : std::filesystem::perms::owner_read |
                                                                                           std::filesystem::perms::owner_write);
    return file;
}

TEST(AppBundleExecutablesTest, PackagedPlacesComeFirstAndNothingComesFromTheWorkingFolder) {
    corvane::testing::TempDir folder;
    const auto bundle = folder / "build/Corvane.app";
    std::filesystem::create_directories(bundle);
    const auto packaged = bundle / "Contents/Library/LoginItems/CorvaneMenu.app/Contents/MacOS/CorvaneMenu";

    // Nothing executable anywhere: the packaged path, never a name in the working folder.
    executablesProgram(folder, "work/CorvaneMenu");
    executablesProgram(folder, "work/.build/debug/CorvaneHelper");
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder / "work");
    EXPECT_EQ(AppBundleExecutables::menuExecutable(bundle), packaged);
    EXPECT_EQ(AppBundleExecutables::helperExecutable(bundle), std::nullopt);
    std::filesystem::current_path(previous);

    // A bare build-folder program, then the packaged ones, each taking precedence in turn.
    const auto bare = executablesProgram(folder, "build/CorvaneMenu");
    EXPECT_EQ(AppBundleExecutables::menuExecutable(bundle), bare);
    const auto inMacOS = executablesProgram(folder, "build/Corvane.app/Contents/MacOS/CorvaneMenu");
    EXPECT_EQ(AppBundleExecutables::menuExecutable(bundle / ""), inMacOS);
    executablesProgram(folder, "build/Corvane.app/Contents/Library/LoginItems/CorvaneMenu.app/Contents/MacOS/CorvaneMenu", false);
    EXPECT_EQ(AppBundleExecutables::menuExecutable(bundle), inMacOS);
    std::filesystem::permissions(packaged, std::filesystem::perms::owner_all);
    EXPECT_EQ(AppBundleExecutables::menuExecutable(bundle), packaged);

    const auto helperBare = executablesProgram(folder, "build/CorvaneHelper");
    EXPECT_EQ(AppBundleExecutables::helperExecutable(bundle), helperBare);
    const auto helper = executablesProgram(folder, "build/Corvane.app/Contents/MacOS/CorvaneHelper");
    EXPECT_EQ(AppBundleExecutables::helperExecutable(bundle), helper);
    std::filesystem::create_directories(bundle / "Contents/Library/PrivilegedHelperTools/com.brellix.helper");
    EXPECT_EQ(AppBundleExecutables::helperExecutable(bundle), helper);  // a folder is not a program
}

} // namespace
} // namespace corvane::app
