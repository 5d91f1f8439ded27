#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "CorvaneCore/Foundation/ProcessRunner.hpp"
#include "Support/ScopedEnvironment.hpp"

namespace corvane {
namespace {

// The libraries the engine opens on first use instead of linking. A link line that names one again
// (or a start that opens one) makes every start of every program pay for loading it: the usage
// message, which needs none of them, must not load any, whether as a needed library or opened.
TEST(StartupLibrariesTest, UsageMessageLoadsNoLibraryOpenedOnFirstUse) {
    const char* bench = std::getenv("CORVANE_BENCH");
    if (bench == nullptr || !std::filesystem::exists(bench)) GTEST_SKIP() << "CORVANE_BENCH names no built corvane-bench";
    testing::ScopedEnvironment environment;
    // The dynamic loader names every object it maps, with "file=", on standard error.
    environment.set("LD_DEBUG", "files");
    const auto output = ProcessRunner().run(bench, {}, 120.0);
    ASSERT_EQ(output.terminationStatus, 2) << output.standardError;
    ASSERT_NE(output.standardError.find("usage: corvane-bench"), std::string::npos);
    ASSERT_NE(output.standardError.find("file=libc.so"), std::string::npos) << "the loader's trace is missing";
    for (const char* library : {"libcrypto.so", "libgio-2.0.so", "libglib-2.0.so", "libgobject-2.0.so", "libplist-2.0.so",
                                "libjpeg.so", "libpng16.so", "libxxhash.so", "libcurl.so", "libarchive.so",
                                "libsecret-1.so", "libhs.so", "libvips.so"}) {
        EXPECT_EQ(output.standardError.find(std::string("file=") + library), std::string::npos) << library;
    }
}

} // namespace
} // namespace corvane
