// Language folders and universal binaries inside applications: the language rules, the
// architecture headers, the slice assessment and both finders over fixture application bundles.

#include <cstdint>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Cleanup/CleanupFixtures.hpp"
#include "CorvaneCore/Cleanup/CleanScanner.hpp"
#include "CorvaneCore/Cleanup/PreferredLanguages.hpp"
#include "CorvaneCore/Cleanup/UniversalBinarySliceAnalyzer.hpp"
#include "CorvaneCore/Foundation/CorvaneSettings.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/ScriptedProcessRunner.hpp"
#include "CorvaneCore/Platform/MachOArchitectures.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

using namespace corvane::testing;

// ---- Preferred languages ------------------------------------------------------------------------

TEST(PreferredLanguages, ReadsLanguageListThenTheMessagesLocale) {
    struct Case {
        std::map<std::string, std::string> environment;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {{{"LANGUAGE", "pt_BR:pt:en"}, {"LANG", "de_DE.UTF-8"}}, {"pt-BR", "pt", "en", "de-DE"}},
        {{{"LC_ALL", "fr_FR.UTF-8@euro"}, {"LC_MESSAGES", "it_IT"}, {"LANG", "de"}}, {"fr-FR"}},
        {{{"LC_ALL", ""}, {"LC_MESSAGES", "it_IT.UTF-8"}, {"LANG", "de"}}, {"it-IT"}},
        {{{"LANG", "zh_Hans_CN.UTF-8"}}, {"zh-Hans-CN"}},
        {{{"LANG", "C.UTF-8"}}, {}},
        {{{"LANG", "POSIX"}}, {}},
        {{{"LANGUAGE", "de::de_DE"}, {"LANG", "de_DE.UTF-8"}}, {"de", "de-DE"}},
        {{}, {}},
    };
    for (const auto& testCase : cases) {
        auto lookup = [&](const char* name) -> std::optional<std::string> {
            auto found = testCase.environment.find(name);
            return found == testCase.environment.end() ? std::nullopt : std::optional<std::string>(found->second);
        };
        EXPECT_EQ(PreferredLanguages::fromEnvironment(lookup), testCase.expected)
            << ::testing::PrintToString(testCase.environment);
    }
}

TEST(KeptLanguageFolders, KeepsTheUsersLanguagesWithTheirRegionsAndBaseAndEnglish) {
    struct Case {
        std::vector<std::string> preferred;
        std::vector<std::string> kept;
        std::vector<std::string> reported;
    };
    const std::vector<Case> cases = {
        {{"pt-BR", "de-DE"},
         {"pt", "de", "pt-BR", "pt_BR", "de_DE", "Base", "en", "English", "German"},
         {"pt-PT", "pt_PT", "fr", "de_AT", "French", "PT", "base"}},
        {{"en-GB"}, {"en", "en_GB", "en-GB", "English", "Base"}, {"en_AU", "fr", "en_GB_x"}},
        {{"zh-Hans-CN"}, {"zh", "zh-Hans", "zh_Hans", "zh_Hans_CN"}, {"zh-Hant", "zh_TW", "ja", "Japanese"}},
        {{}, {"en", "Base", "English"}, {"de", "German", "en_US"}},
    };
    for (const auto& testCase : cases) {
        const KeptLanguageFolders kept(testCase.preferred);
        for (const auto& language : testCase.kept) {
            EXPECT_TRUE(kept.keeps(language)) << language << " for " << ::testing::PrintToString(testCase.preferred);
        }
        for (const auto& language : testCase.reported) {
            EXPECT_FALSE(kept.keeps(language)) << language << " for " << ::testing::PrintToString(testCase.preferred);
        }
    }
}

// ---- Architecture headers -----------------------------------------------------------------------

constexpr std::uint32_t kX86_64 = 0x01000007;
constexpr std::uint32_t kArm64 = 0x0100000C;
constexpr std::uint32_t kI386 = 7;
constexpr std::uint32_t kPowerPC = 18;

void putBigEndian(std::string& bytes, std::uint64_t value, int width) {
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8) bytes += static_cast<char>((value >> shift) & 0xFF);
}
void putLittleEndian(std::string& bytes, std::uint64_t value, int width) {
    for (int shift = 0; shift < width * 8; shift += 8) bytes += static_cast<char>((value >> shift) & 0xFF);
}

struct FatSlice {
    std::uint32_t cpuType;
    std::uint32_t cpuSubtype;
    std::uint64_t offset;
    std::uint64_t size;
};

// A universal file: its table, then zero bytes up to `fileSize`.
std::string fatBinary(const std::vector<FatSlice>& slices, std::uint64_t fileSize, bool wide = false,
                      bool littleEndian = false, std::uint32_t count = UINT32_MAX) {
    std::string bytes;
    auto put = [&](std::uint64_t value, int width) {
        littleEndian ? putLittleEndian(bytes, value, width) : putBigEndian(bytes, value, width);
    };
    put(wide ? 0xCAFEBABF : 0xCAFEBABE, 4);
    put(count == UINT32_MAX ? slices.size() : count, 4);
    for (const auto& slice : slices) {
        put(slice.cpuType, 4);
        put(slice.cpuSubtype, 4);
        put(slice.offset, wide ? 8 : 4);
        put(slice.size, wide ? 8 : 4);
        put(12, 4);  // alignment
        if (wide) put(0, 4);
    }
    bytes.resize(fileSize, '\0');
    return bytes;
}

std::string thinBinary(std::uint32_t magic, std::uint32_t cpuType, std::uint32_t cpuSubtype, bool littleEndian) {
    std::string bytes;
    auto put = [&](std::uint64_t value) {
        littleEndian ? putLittleEndian(bytes, value, 4) : putBigEndian(bytes, value, 4);
    };
    put(magic);
    put(cpuType);
    put(cpuSubtype);
    bytes.resize(64, '\0');
    return bytes;
}

std::vector<std::string> names(const std::vector<MachOSlice>& slices) {
    std::vector<std::string> found;
    for (const auto& slice : slices) found.push_back(slice.architecture);
    return found;
}

TEST(MachOArchitectures, ReadsThinAndUniversalHeadersInBothByteOrders) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"universal, 32-bit table", fatBinary({{kX86_64, 3, 4096, 4096}, {kArm64, 0, 8192, 4096}}, 12288),
         {"x86_64", "arm64"}},
        {"universal, 64-bit table, capability bits",
         fatBinary({{kArm64, 0x80000002, 4096, 100}, {kX86_64, 8, 8192, 100}}, 8292, true), {"arm64e", "x86_64h"}},
        {"universal, stored little-endian", fatBinary({{kI386, 3, 4096, 10}, {kX86_64, 3, 8192, 10}}, 8202, false, true),
         {"i386", "x86_64"}},
        {"thin 64-bit little-endian", thinBinary(0xFEEDFACF, kX86_64, 3, true), {"x86_64"}},
        {"thin 32-bit big-endian", thinBinary(0xFEEDFACE, kPowerPC, 0, false), {"ppc"}},
        {"thin arm64 little-endian", thinBinary(0xFEEDFACF, kArm64, 0, true), {"arm64"}},
        {"unknown processor", thinBinary(0xFEEDFACF, 0x01000099, 0, true), {"cputype16777369-subtype0"}},
        // A Java class file shares the magic number; its version reads as a count of 52.
        {"Java class file", std::string("\xCA\xFE\xBA\xBE\x00\x00\x00\x34", 8) + std::string(100, '\0'), {}},
        {"slice past the end", fatBinary({{kX86_64, 3, 4096, 4096}, {kArm64, 0, 8192, 4097}}, 12288), {}},
        {"slice inside the table", fatBinary({{kX86_64, 3, 16, 100}, {kArm64, 0, 4096, 100}}, 4196), {}},
        {"empty slice", fatBinary({{kX86_64, 3, 4096, 0}, {kArm64, 0, 4096, 100}}, 4196), {}},
        {"no slices", fatBinary({}, 4096), {}},
        {"table cut short", fatBinary({{kX86_64, 3, 4096, 4096}}, 20, false, false, 2), {}},
        {"shell script", "#!/bin/sh\necho hello\n", {}},
        {"too short", "\xCF\xFA", {}},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(names(MachOArchitectures::slices(testCase.bytes, testCase.bytes.size())), testCase.expected)
            << testCase.name;
    }
}

TEST(MachOArchitectures, GivesOffsetsAndSizesAndTheToolStyleList) {
    TempDir temp;
    auto file = temp.write("Tool", fatBinary({{kX86_64, 3, 4096, 4096}, {kArm64, 0, 8192, 4096}}, 12288));
    auto slices = MachOArchitectures::slices(file);
    ASSERT_EQ(slices.size(), 2u);
    EXPECT_EQ(slices[0], (MachOSlice{"x86_64", static_cast<std::int32_t>(kX86_64), 3, 4096, 4096}));
    EXPECT_EQ(slices[1], (MachOSlice{"arm64", static_cast<std::int32_t>(kArm64), 0, 8192, 4096}));
    EXPECT_EQ(MachOArchitectures::architectureList(slices), "x86_64 arm64\n");
    EXPECT_EQ(MachOArchitectures::architectureList({}), "");
    EXPECT_TRUE(MachOArchitectures::slices(temp / "missing").empty());
    EXPECT_TRUE(MachOArchitectures::slices(temp.path()).empty());
}

// ---- Slice assessment ---------------------------------------------------------------------------

TEST(UniversalBinarySliceAnalyzer, FindsKnownArchitecturesAnywhereInTheText) {
    struct Case {
        std::string output;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"x86_64 arm64\n", {"arm64", "x86_64"}},
        {"i386 x86_64 arm64 arm64e", {"arm64e", "arm64", "x86_64", "i386"}},
        {"/Applications/Tool.app/Contents/MacOS/Tool: Mach-O universal binary with 2 architectures: "
         "[x86_64:Mach-O 64-bit executable x86_64] [arm64]",
         {"arm64", "x86_64"}},
        {"x86_64h ppc ppc64 armv7", {}},
        {"x86_64\xE2\x80\x99" "arm64", {"arm64", "x86_64"}},      // a right quote separates words
        {"x86_64\xC3\xA9 arm64", {"arm64"}},                       // a letter does not
        {"/opt/x86_64-tools/arm64.bin", {"arm64", "x86_64"}},
        {"", {}},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(UniversalBinarySliceAnalyzer::parseArchitectures(testCase.output), testCase.expected)
            << testCase.output;
    }
}

TEST(UniversalBinarySliceAnalyzer, CompatibleArchitectures) {
    using Set = std::set<std::string>;
    EXPECT_EQ(UniversalBinarySliceAnalyzer::compatibleArchitectures("arm64e"), (Set{"arm64", "arm64e"}));
    EXPECT_EQ(UniversalBinarySliceAnalyzer::compatibleArchitectures("arm64"), (Set{"arm64", "arm64e"}));
    EXPECT_EQ(UniversalBinarySliceAnalyzer::compatibleArchitectures("x86_64"), (Set{"x86_64"}));
    EXPECT_EQ(UniversalBinarySliceAnalyzer::compatibleArchitectures("unknown"), (Set{"unknown"}));
}

TEST(UniversalBinarySliceAnalyzer, AssessesWhatIsKeptWhatCouldGoAndWhetherThinningIsSafe) {
    using Strings = std::vector<std::string>;
    struct Case {
        const char* name;
        std::string output;
        std::string current;
        std::int64_t size;
        std::string signature;
        std::optional<UniversalBinarySliceAssessment> expected;
    };
    const std::vector<Case> cases = {
        {"arm64 machine", "x86_64 arm64", "arm64", 10'000'000, "unknown",
         UniversalBinarySliceAssessment{Strings{"arm64", "x86_64"}, "arm64", Strings{"arm64"}, Strings{"x86_64"},
                                        5'000'000, true, true, std::nullopt}},
        {"x86_64 machine", "x86_64 arm64", "x86_64", 10'000'000, "invalid",
         UniversalBinarySliceAssessment{Strings{"arm64", "x86_64"}, "x86_64", Strings{"x86_64"}, Strings{"arm64"},
                                        5'000'000, true, true, std::nullopt}},
        {"validly signed", "x86_64 arm64", "arm64", 10'000'000, "valid",
         UniversalBinarySliceAssessment{Strings{"arm64", "x86_64"}, "arm64", Strings{"arm64"}, Strings{"x86_64"},
                                        5'000'000, true, false, "signed-binary-requires-rewrite-and-resign"}},
        {"machine unknown", "x86_64 arm64", "unknown", 9, "valid",
         UniversalBinarySliceAssessment{Strings{"arm64", "x86_64"}, "unknown", Strings{}, Strings{"arm64", "x86_64"},
                                        9, false, false, "current-architecture-missing"}},
        {"three slices, rounding down", "i386 x86_64 arm64", "x86_64", 10, "unknown",
         UniversalBinarySliceAssessment{Strings{"arm64", "x86_64", "i386"}, "x86_64", Strings{"x86_64"},
                                        Strings{"arm64", "i386"}, 6, true, true, std::nullopt}},
        {"tiny estimate is at least one byte", "x86_64 arm64", "arm64", 1, "unknown",
         UniversalBinarySliceAssessment{Strings{"arm64", "x86_64"}, "arm64", Strings{"arm64"}, Strings{"x86_64"}, 1,
                                        true, true, std::nullopt}},
        {"size zero", "x86_64 arm64", "arm64", 0, "unknown",
         UniversalBinarySliceAssessment{Strings{"arm64", "x86_64"}, "arm64", Strings{"arm64"}, Strings{"x86_64"}, 0,
                                        true, true, std::nullopt}},
        {"nothing removable", "arm64e arm64", "arm64", 100, "unknown", std::nullopt},
        {"thin", "x86_64", "arm64", 100, "unknown", std::nullopt},
        {"thin in words", "Tool: Mach-O 64-bit executable x86_64", "arm64", 100, "unknown", std::nullopt},
    };
    const UniversalBinarySliceAnalyzer analyzer;
    for (const auto& testCase : cases) {
        EXPECT_EQ(analyzer.assessment(testCase.output, testCase.current, testCase.size, testCase.signature),
                  testCase.expected)
            << testCase.name;
    }
}

TEST(UniversalBinarySliceAnalyzer, EstimatesHugeSizesWithoutOverflow) {
    const std::int64_t size = INT64_MAX;
    auto result = UniversalBinarySliceAnalyzer().assessment("i386 x86_64 arm64", "arm64", size, "unknown");
    ASSERT_TRUE(result);
    // 2 x (2^63 - 1) / 3, rounded down.
    EXPECT_EQ(result->estimatedRemovableBytes, 6'148'914'691'236'517'204);
}

TEST(UniversalBinarySliceAssessment, JsonKeepsEveryFieldAndLeavesOutAnAbsentReason) {
    UniversalBinarySliceAssessment blocked{{"arm64", "x86_64"}, "arm64", {"arm64"}, {"x86_64"}, 42, true, false,
                                           "signed-binary-requires-rewrite-and-resign"};
    Json json = blocked;
    EXPECT_EQ(json.at("blockedReason"), "signed-binary-requires-rewrite-and-resign");
    EXPECT_EQ(json.at("estimatedRemovableBytes"), 42);
    EXPECT_EQ(json.get<UniversalBinarySliceAssessment>(), blocked);

    auto supported = blocked;
    supported.blockedReason.reset();
    supported.sliceRemovalSupported = true;
    Json supportedJson = supported;
    EXPECT_FALSE(supportedJson.contains("blockedReason"));
    EXPECT_EQ(supportedJson.get<UniversalBinarySliceAssessment>(), supported);

    for (const char* key : {"architectures", "currentArchitecture", "retainedArchitectures", "removableArchitectures",
                            "estimatedRemovableBytes", "currentArchitecturePresent", "sliceRemovalSupported"}) {
        Json incomplete = supportedJson;
        incomplete.erase(key);
        EXPECT_THROW(incomplete.get<UniversalBinarySliceAssessment>(), CorvaneError) << key;
    }
    Json fractional = supportedJson;
    fractional["estimatedRemovableBytes"] = 1.5;
    EXPECT_THROW(fractional.get<UniversalBinarySliceAssessment>(), CorvaneError);
}

// ---- Finders over fixture applications ------------------------------------------------------------

class AppResourcesTest : public ::testing::Test {
protected:
    TempDir temp;
    std::filesystem::path root = temp.mkdir("root");
    std::filesystem::path home = temp.mkdir("root/Users/ann");
    std::shared_ptr<ScriptedProcessRunner> runner = std::make_shared<ScriptedProcessRunner>();

    CleanScanner scanner(std::vector<std::string> languages = {"en-US"},
                         std::map<std::filesystem::path, CodeSignatureStatus> signatures = {}) const {
        auto configured = scannerSeeing({});
        configured.processRunner = runner;
        configured.preferredLanguages = std::move(languages);
        configured.codeSignatureChecker = std::make_shared<FixedCodeSignatureChecker>(std::move(signatures));
        return configured;
    }

    // An application bundle with an Info.plist naming `executable` and that executable's bytes.
    std::filesystem::path app(const std::string& folder, const std::string& name, const std::string& executable,
                              const std::string& bytes) const {
        const std::string bundle = folder + "/" + name;
        temp.write(bundle + "/Contents/Info.plist",
                   "{ CFBundleExecutable = \"" + executable + "\"; CFBundleIdentifier = com.example.tool; }");
        temp.write(bundle + "/Contents/MacOS/" + executable, bytes);
        return temp / bundle;
    }

    std::filesystem::path languageFolder(const std::filesystem::path& app, const std::string& name,
                                         const std::string& contents = std::string(3000, 'x')) const {
        auto folder = app / "Contents/Resources" / name;
        std::filesystem::create_directories(folder);
        if (!contents.empty()) {
            std::ofstream(folder / "Localizable.strings") << contents;
        }
        return folder;
    }
};

TEST_F(AppResourcesTest, LanguageFoldersOfOtherLanguagesAreReportedWithTheirSizes) {
    const auto pages = app("root/Users/ann/Applications", "Pages.app", "Pages", "#!/bin/sh\n");
    for (const char* kept : {"en.lproj", "Base.lproj", "pt.lproj", "de.lproj", "pt_BR.lproj", "English.lproj"}) {
        languageFolder(pages, kept);
    }
    const auto french = languageFolder(pages, "fr.lproj");
    const auto portugal = languageFolder(pages, "pt-PT.lproj");
    languageFolder(pages, "ja.lproj", "");  // nothing in it: measures zero
    languageFolder(pages, ".hidden.lproj");
    temp.write("root/Users/ann/Applications/Pages.app/Contents/Resources/it.lproj", std::string(2000, 'i'));
    temp.write("root/Users/ann/Applications/Pages.app/Contents/Resources/Icon.icns", std::string(2000, 'i'));
    // Only the top level of the Applications folder counts; hidden bundles are left out.
    languageFolder(app("root/Users/ann/Applications/Utilities", "Nested.app", "Nested", "x"), "fr.lproj");
    languageFolder(app("root/Users/ann/Applications", ".Hidden.app", "Hidden", "x"), "fr.lproj");

    auto found = scanner({"pt-BR", "de-DE"}).scanLanguageResources(makeContext(home, root));
    std::set<std::string> shown;
    for (const auto& candidate : found) shown.insert(candidate.displayName);
    EXPECT_EQ(shown, (std::set<std::string>{"Pages: fr", "Pages: pt-PT", "Pages: it"}));

    const auto* fr = findByPath(found, french.string());
    ASSERT_NE(fr, nullptr) << ::testing::PrintToString(pathsOf(found));
    EXPECT_EQ(fr->module, CorvaneModule::clean);
    EXPECT_EQ(fr->kind, CandidateKind::languageResource);
    EXPECT_EQ(fr->sizeBytes, FileSystemUtilities::directorySize(french, 2));
    EXPECT_GT(fr->sizeBytes, 0);
    EXPECT_EQ(fr->safety, SafetyClassification::reviewRecommended);
    EXPECT_EQ(fr->behavior, RemovalBehavior::moveToTrash);
    EXPECT_EQ(fr->reason, "This appears to be a non-preferred app language resource. Review before removal.");
    EXPECT_EQ(fr->metadata, (Metadata{{"app", "Pages.app"},
                                      {"language", "fr"},
                                      {"manualReviewRequired", "false"},
                                      {"batchCleanupEligible", "true"},
                                      {"batchCleanupReason", "non-preferred-language-resource"}}));
    EXPECT_NE(findByPath(found, portugal.string()), nullptr);
}

TEST_F(AppResourcesTest, LanguageFoldersOfSignedApplicationsNeedReview) {
    const auto pages = app("root/Users/ann/Applications", "Pages.app", "Pages", "x");
    const auto keynote = app("root/Users/ann/Applications", "Keynote.app", "Keynote", "x");
    languageFolder(pages, "fr.lproj");
    languageFolder(keynote, "fr.lproj");

    auto found = scanner({"en"}, {{pages, CodeSignatureStatus::valid}, {keynote, CodeSignatureStatus::invalid}})
                     .scanLanguageResources(makeContext(home, root));
    ASSERT_EQ(found.size(), 2u);
    const auto* signedApp = findByPath(found, (pages / "Contents/Resources/fr.lproj").string());
    ASSERT_NE(signedApp, nullptr);
    EXPECT_EQ(signedApp->metadata, (Metadata{{"app", "Pages.app"},
                                             {"language", "fr"},
                                             {"codeSignStatus", "valid"},
                                             {"manualReviewRequired", "true"},
                                             {"batchCleanupEligible", "false"}}));
    const auto* brokenSignature = findByPath(found, (keynote / "Contents/Resources/fr.lproj").string());
    ASSERT_NE(brokenSignature, nullptr);
    EXPECT_EQ(brokenSignature->metadata.at("batchCleanupEligible"), "true");
}

TEST_F(AppResourcesTest, SystemApplicationsComeFromTheSystemRootWhenAsked) {
    languageFolder(app("root/Applications", "Numbers.app", "Numbers", "x"), "fr.lproj");
    EXPECT_TRUE(scanner().scanLanguageResources(makeContext(home, root, 12, false)).empty());
    auto found = scanner().scanLanguageResources(makeContext(home, root, 12, true));
    EXPECT_EQ(pathsOf(found), std::vector<std::string>{(root / "Applications/Numbers.app/Contents/Resources/fr.lproj").string()});
}

TEST_F(AppResourcesTest, UniversalExecutableIsReportedWithItsSliceEstimate) {
    const auto tool = app("root/Users/ann/Applications", "Tool.app", "Tool",
                          fatBinary({{kX86_64, 3, 4096, 4096}, {kArm64, 0, 8192, 4096}}, 12288));
    const auto executable = tool / "Contents/MacOS/Tool";
    runner->script("/usr/bin/uname", {"-m"}, {0, "arm64\n", ""});

    auto found = scanner().scanUniversalBinaries(makeContext(home, root));
    ASSERT_EQ(found.size(), 1u);
    const auto& candidate = found[0];
    EXPECT_EQ(candidate.module, CorvaneModule::clean);
    EXPECT_EQ(candidate.kind, CandidateKind::universalBinary);
    EXPECT_EQ(candidate.displayName, "Tool.app");
    EXPECT_EQ(candidate.path, "~/Applications/Tool.app/Contents/MacOS/Tool");
    EXPECT_EQ(candidate.sizeBytes, allocated(executable) / 2);
    EXPECT_EQ(candidate.safety, SafetyClassification::reviewRecommended);
    EXPECT_EQ(candidate.behavior, RemovalBehavior::unsupported);
    EXPECT_EQ(candidate.reason,
              "This executable contains non-current architecture slices that appear removable for this Mac after "
              "review. Corvane still requires a dedicated thinning workflow before rewriting the binary.");
    EXPECT_EQ(candidate.metadata, (Metadata{{"source", "universal-binary-slice-analysis"},
                                            {"architectureOutput", "x86_64 arm64\n"},
                                            {"architectures", "arm64,x86_64"},
                                            {"currentArchitecture", "arm64"},
                                            {"retainedArchitectures", "arm64"},
                                            {"removableArchitectures", "x86_64"},
                                            {"estimatedRemovableBytes", std::to_string(allocated(executable) / 2)},
                                            {"currentArchitecturePresent", "true"},
                                            {"sliceRemovalSupported", "true"},
                                            {"sliceRemovalBlockedReason", ""},
                                            {"codeSignStatus", "unknown"},
                                            {"requiresCodeSignatureRewrite", "false"},
                                            {"safeForCurrentArchitecture", "true"}}));
    // The header answered, so only the machine's architecture needed a tool.
    EXPECT_EQ(runner->invocations(), (std::vector<ProcessInvocation>{{"/usr/bin/uname", {"-m"}, 60.0}}));
}

TEST_F(AppResourcesTest, SignedOrUnrunnableExecutablesAreBlocked) {
    const auto tool = app("root/Users/ann/Applications", "Tool.app", "Tool",
                          fatBinary({{kX86_64, 3, 4096, 4096}, {kArm64, 0, 8192, 4096}}, 12288));
    const auto executable = tool / "Contents/MacOS/Tool";
    runner->script("/usr/bin/uname", {"-m"}, {0, "aarch64\n", ""});

    auto signedResult = scanner({"en"}, {{executable, CodeSignatureStatus::valid}}).scanUniversalBinaries(makeContext(home, root));
    ASSERT_EQ(signedResult.size(), 1u);
    EXPECT_EQ(signedResult[0].safety, SafetyClassification::highRisk);
    EXPECT_EQ(signedResult[0].reason,
              "This executable contains non-current architecture slices, but Corvane blocks thinning because it is "
              "not safe to rewrite on this Mac without a signed revalidation workflow.");
    EXPECT_EQ(signedResult[0].metadata.at("currentArchitecture"), "arm64");
    EXPECT_EQ(signedResult[0].metadata.at("sliceRemovalSupported"), "false");
    EXPECT_EQ(signedResult[0].metadata.at("sliceRemovalBlockedReason"), "signed-binary-requires-rewrite-and-resign");
    EXPECT_EQ(signedResult[0].metadata.at("codeSignStatus"), "valid");
    EXPECT_EQ(signedResult[0].metadata.at("requiresCodeSignatureRewrite"), "true");

    // The machine's architecture can't be told: nothing found runs here for sure.
    auto silent = std::make_shared<ScriptedProcessRunner>();
    auto unknownScanner = scanner();
    unknownScanner.processRunner = silent;
    auto unknown = unknownScanner.scanUniversalBinaries(makeContext(home, root));
    ASSERT_EQ(unknown.size(), 1u);
    EXPECT_EQ(unknown[0].safety, SafetyClassification::highRisk);
    EXPECT_EQ(unknown[0].metadata.at("currentArchitecture"), "unknown");
    EXPECT_EQ(unknown[0].metadata.at("retainedArchitectures"), "");
    EXPECT_EQ(unknown[0].metadata.at("removableArchitectures"), "arm64,x86_64");
    EXPECT_EQ(unknown[0].metadata.at("currentArchitecturePresent"), "false");
    EXPECT_EQ(unknown[0].metadata.at("sliceRemovalBlockedReason"), "current-architecture-missing");
    EXPECT_EQ(unknown[0].metadata.at("safeForCurrentArchitecture"), "false");
}

TEST_F(AppResourcesTest, WithoutAMachOHeaderTheFileToolDescribesTheExecutable) {
    const auto tool = app("root/Users/ann/Applications", "Script.app", "Script", "#!/bin/sh\necho\n");
    const auto executable = tool / "Contents/MacOS/Script";
    const std::string description =
        executable.string() + ": Mach-O universal binary with 2 architectures: [x86_64] [arm64]\n";
    runner->script("/usr/bin/file", {executable.string()}, {1, description, ""});
    runner->script("/usr/bin/uname", {"-m"}, {0, "x86_64\n", ""});

    auto found = scanner().scanUniversalBinaries(makeContext(home, root));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].metadata.at("architectureOutput"), description);
    EXPECT_EQ(found[0].metadata.at("removableArchitectures"), "arm64");
    EXPECT_EQ(runner->invocations(), (std::vector<ProcessInvocation>{{"/usr/bin/file", {executable.string()}, 60.0},
                                                                     {"/usr/bin/uname", {"-m"}, 60.0}}));
}

TEST_F(AppResourcesTest, ALinkedExecutableIsReadThroughTheLinkButMeasuresZero) {
    const auto real = temp.write("opt/Tool", fatBinary({{kX86_64, 3, 4096, 4096}, {kArm64, 0, 8192, 4096}}, 12288));
    const auto tool = app("root/Users/ann/Applications", "Tool.app", "Tool", "");
    std::filesystem::remove(tool / "Contents/MacOS/Tool");
    std::filesystem::create_symlink(real, tool / "Contents/MacOS/Tool");
    runner->script("/usr/bin/uname", {"-m"}, {0, "arm64\n", ""});

    auto found = scanner().scanUniversalBinaries(makeContext(home, root));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].sizeBytes, 0);
    EXPECT_EQ(found[0].metadata.at("estimatedRemovableBytes"), "0");
}

TEST_F(AppResourcesTest, BundlesWithoutAUsableExecutableStartNoTool) {
    temp.write("root/Users/ann/Applications/NoInfo.app/Contents/MacOS/NoInfo", "x");
    temp.write("root/Users/ann/Applications/NoName.app/Contents/Info.plist", "{ CFBundleIdentifier = x; }");
    app("root/Users/ann/Applications", "Gone.app", "Gone", "x");
    std::filesystem::remove(temp / "root/Users/ann/Applications/Gone.app/Contents/MacOS/Gone");
    temp.write("root/Users/ann/Applications/Escape.app/Contents/Info.plist", "{ CFBundleExecutable = \"../../../x\"; }");
    temp.write("root/Users/ann/Applications/Thin.app/Contents/Info.plist", "{ CFBundleExecutable = Thin; }");
    temp.write("root/Users/ann/Applications/Thin.app/Contents/MacOS/Thin", thinBinary(0xFEEDFACF, kX86_64, 3, true));
    runner->script("/usr/bin/uname", {"-m"}, {0, "x86_64\n", ""});

    EXPECT_TRUE(scanner().scanUniversalBinaries(makeContext(home, root)).empty());
    // Only the thin executable was looked at, and its header needed no tool.
    EXPECT_EQ(runner->invocations(), (std::vector<ProcessInvocation>{{"/usr/bin/uname", {"-m"}, 60.0}}));
}

TEST_F(AppResourcesTest, SystemApplicationsAreWrittenInFull) {
    app("root/Applications", "Tool.app", "Tool", fatBinary({{kX86_64, 3, 4096, 4096}, {kArm64, 0, 8192, 4096}}, 12288));
    runner->script("/usr/bin/uname", {"-m"}, {0, "x86_64\n", ""});
    EXPECT_TRUE(scanner().scanUniversalBinaries(makeContext(home, root, 12, false)).empty());
    auto found = scanner().scanUniversalBinaries(makeContext(home, root, 12, true));
    EXPECT_EQ(pathsOf(found), std::vector<std::string>{(root / "Applications/Tool.app/Contents/MacOS/Tool").string()});
}

// ---- The entry ----------------------------------------------------------------------------------

TEST_F(AppResourcesTest, TheEntryRunsTheseFindersAfterDocumentVersionsInOrder) {
    temp.write("root/Users/ann/Library/Preferences/com.example.broken.plist", "");
    temp.write("root/Users/ann/Library/LaunchAgents/com.example.agent.plist",
               "{ Label = com.example.agent; Program = \"/opt/absent/tool\"; }");
    const auto tool = app("root/Users/ann/Applications", "Tool.app", "Tool",
                          fatBinary({{kX86_64, 3, 4096, 4096}, {kArm64, 0, 8192, 4096}}, 12288));
    languageFolder(tool, "fr.lproj");
    temp.write("root/Users/ann/Library/Autosave Information/Draft.rtf", std::string(4000, 'x'));
    runner->script("/usr/bin/uname", {"-m"}, {0, "arm64\n", ""});

    CorvaneSettings settings;
    auto result = scanner().scan(makeContext(home, root), settings);
    std::vector<CandidateKind> kinds;
    for (const auto& candidate : result.candidates) kinds.push_back(candidate.kind);
    EXPECT_EQ(kinds, (std::vector<CandidateKind>{CandidateKind::documentVersion, CandidateKind::brokenPreference,
                                                 CandidateKind::brokenLoginItem, CandidateKind::languageResource,
                                                 CandidateKind::universalBinary}));
}

} // namespace
} // namespace corvane
