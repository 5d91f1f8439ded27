// Broken preference files and launch items whose program is gone, over fixture home folders.

#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Cleanup/CleanupFixtures.hpp"
#include "CorvaneCore/Cleanup/CleanScanner.hpp"
#include "Support/PropertyListFixtures.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

using namespace corvane::testing;

// The body goes in as raw markup, so tags such as <dict> pass through; text holding "&" or "<"
// would have to be escaped by the caller.
std::string xmlPlist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body + "\n</plist>\n";
}

// A launch item XML document; `program` and `arguments` are left out when empty / absent.
std::string launchItem(const std::string& label, const std::string& programEntry) {
    // The program entry is ready-made markup, not a path. An empty string leaves an item with a
    // Label alone, and two entries can be joined to give an item both keys, as the empty-program
    // case does.
    return xmlPlist("<dict><key>Label</key><string>" + label + "</string>" + programEntry + "</dict>");
}

// An empty list still writes the key, with an empty array. The first element stands for the
// program and the rest are its arguments.
std::string programArguments(const std::vector<std::string>& arguments) {
    std::string entry = "<key>ProgramArguments</key><array>";
    for (const auto& argument : arguments) entry += "<string>" + argument + "</string>";
    return entry + "</array>";
}

// An empty path still writes the Program key with an empty string, which is a different case from
// leaving the key out.
std::string program(const std::string& path) { return "<key>Program</key><string>" + path + "</string>"; }

// Collecting into a set makes the comparison independent of scan order, but two findings with the
// same file name in different folders would count once.
std::set<std::string> displayNames(const std::vector<ScanCandidate>& candidates) {
    std::set<std::string> names;
    for (const auto& candidate : candidates) names.insert(candidate.displayName);
    return names;
}

// Gives each test its own home with an empty Preferences folder. The temp folder has to stay the
// first member: members are initialised in declaration order, and the two paths below call into
// it.
class BrokenPreferencesTest : public ::testing::Test {
protected:
    TempDir temp;
    std::filesystem::path home = temp.mkdir("Users/ann");
    std::filesystem::path preferences = temp.mkdir("Users/ann/Library/Preferences");

    // The relative name may contain subfolders; the ByHost files depend on this, since no test
    // creates that folder first.
    std::filesystem::path write(const std::string& relative, const std::string& bytes) {
        return temp.write("Users/ann/Library/Preferences/" + relative, bytes);
    }
};

TEST_F(BrokenPreferencesTest, ReportsOnlyPropertyListsThatDoNotParse) {
    // The same document is written whole, in binary form and cut short, so the damage alone
    // decides between readable and broken.
    const std::string xml = xmlPlist("<dict><key>Volume</key><integer>3</integer></dict>");
    write("com.example.xml.plist", xml);
    write("com.example.binary.plist", binaryPropertyList(xml));
    // The older brace syntax counts as readable too, so a file that is not XML is not broken for
    // that reason.
    write("com.example.legacy.plist", "{ Volume = 3; Recent = (a, b); }");
    // The root need not be a dictionary: an array passes, and so does the bare word in the next
    // file, which the text form reads as a string.
    write("com.example.array.plist", xmlPlist("<array><string>x</string></array>"));
    write("com.example.string.plist", "justAString");
    write("com.example.empty.plist", "");
    // The document is 121 bytes long, so the cut keeps 60: the XML declaration, a newline and the
    // opening plist tag, with nothing that closes it.
    write("com.example.truncated.plist", xml.substr(0, xml.size() / 2));
    // A binary property list ends in a 32-byte trailer that locates its objects, so 20 bytes can't
    // hold a complete one.
    write("com.example.truncatedbinary.plist", binaryPropertyList(xml).substr(0, 20));
    // ByHost is one level below Preferences and is still searched, while the folder below it is
    // not.
    write("ByHost/com.example.host.plist", "{ unclosed = ");
    // Not judged: too deep, wrong extension, extension in capitals.
    write("ByHost/deeper/com.example.deep.plist", "garbage");
    write("com.example.backup.plist.bak", "garbage");
    write("com.example.caps.PLIST", "garbage");

    auto found = scannerSeeing({}).scanBrokenPreferences(makeContext(home, temp.path()));
    // Comparing the whole set checks both sides at once: the broken files are there, and the
    // readable or unjudged ones are not.
    EXPECT_EQ(displayNames(found), (std::set<std::string>{"com.example.empty.plist", "com.example.truncated.plist",
                                                           "com.example.truncatedbinary.plist",
                                                           "com.example.host.plist"}));
    for (const auto& candidate : found) {
        EXPECT_EQ(candidate.module, CorvaneModule::clean);
        EXPECT_EQ(candidate.kind, CandidateKind::brokenPreference);
        EXPECT_EQ(candidate.safety, SafetyClassification::reviewRecommended);
        EXPECT_EQ(candidate.behavior, RemovalBehavior::moveToTrash);
        EXPECT_EQ(candidate.reason,
                  "This preference file is not a readable property list and may be a broken preference.");
        EXPECT_TRUE(isUUID(candidate.id));
        // Pins the number of keys, so a newly added metadata entry fails here until this test is
        // updated along with it.
        ASSERT_EQ(candidate.metadata.size(), 5u) << candidate.displayName;
        EXPECT_EQ(candidate.metadata.at("source"), "invalid-preference-plist");
        EXPECT_FALSE(candidate.metadata.at("parseError").empty());
        // The flags are strings, not booleans. Batch cleanup is allowed even though the safety
        // class above is reviewRecommended, so the two must not be derived from each other.
        EXPECT_EQ(candidate.metadata.at("manualReviewRequired"), "false");
        EXPECT_EQ(candidate.metadata.at("batchCleanupEligible"), "true");
        EXPECT_EQ(candidate.metadata.at("batchCleanupReason"), "invalid-preference-plist");
    }
    // Preference findings carry paths with the home folder shortened to "~", unlike the launch
    // items further down, which are looked up by full path.
    const auto* truncated = findByPath(found, "~/Library/Preferences/com.example.truncated.plist");
    ASSERT_NE(truncated, nullptr);
    EXPECT_EQ(truncated->sizeBytes, allocated(preferences / "com.example.truncated.plist"));
    EXPECT_NE(truncated->metadata.at("parseError").find("XML"), std::string::npos);
    const auto* empty = findByPath(found, "~/Library/Preferences/com.example.empty.plist");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->sizeBytes, allocated(preferences / "com.example.empty.plist"));
    EXPECT_NE(findByPath(found, "~/Library/Preferences/ByHost/com.example.host.plist"), nullptr);
}

// The limit is inclusive: 1,048,576 bytes (1024 × 1024) is still judged and one byte more is
// skipped. Equal content in both files leaves size as the sole difference.
TEST_F(BrokenPreferencesTest, JudgesFilesUpToOneMebibyteAndSkipsLargerOnesAndLinks) {
    // "#" can't start any value of the text form, so both files are broken.
    write("com.example.limit.plist", std::string(1'048'576, '#'));
    write("com.example.over.plist", std::string(1'048'577, '#'));
    // The target holds garbage, so following the link would produce a finding. The target itself
    // stays out because of its .txt extension.
    auto target = write("elsewhere.txt", "garbage");
    std::filesystem::create_symlink(target, preferences / "com.example.link.plist");

    auto found = scannerSeeing({}).scanBrokenPreferences(makeContext(home, temp.path()));
    EXPECT_EQ(displayNames(found), std::set<std::string>{"com.example.limit.plist"});
}

// The fresh folder has no Library/Preferences at all, and the scan must answer with an empty list
// instead of failing.
TEST_F(BrokenPreferencesTest, AMissingFolderGivesNothing) {
    TempDir other;
    EXPECT_TRUE(scannerSeeing({}).scanBrokenPreferences(makeContext(other.path(), other.path())).empty());
}

// An absent result means that no program could be determined, while an empty string means that
// Program was present but empty. Callers have to keep the two apart, because an empty Program
// still hides ProgramArguments.
TEST(LaunchItemProgram, TakesProgramFirstThenTheFirstArgument) {
    struct Case {
        const char* name;
        PropertyListDictionary item;
        std::optional<std::string> expected;
    };
    auto text = [](const char* value) { return PropertyListValue{std::string(value)}; };
    auto list = [](std::vector<PropertyListValue> values) { return PropertyListValue{PropertyListArray(std::move(values))}; };
    const std::vector<Case> cases = {
        {"program", {{"Program", text("/bin/a")}, {"ProgramArguments", list({text("/bin/b")})}}, "/bin/a"},
        {"empty program wins", {{"Program", text("")}, {"ProgramArguments", list({text("/bin/b")})}}, ""},
        {"program of another type falls through",
         {{"Program", PropertyListValue{std::int64_t{3}}}, {"ProgramArguments", list({text("/bin/b"), text("-x")})}},
         "/bin/b"},
        {"arguments only", {{"ProgramArguments", list({text("~/bin/tool")})}}, "~/bin/tool"},
        {"arguments with a non-text element", {{"ProgramArguments", list({text("/bin/b"), PropertyListValue{true}})}},
         std::nullopt},
        {"empty arguments", {{"ProgramArguments", list({})}}, std::nullopt},
        {"arguments of another type", {{"ProgramArguments", text("/bin/b")}}, std::nullopt},
        {"neither", {{"Label", text("x")}}, std::nullopt},
    };
    for (const auto& testCase : cases) {
        // The path comes back as written: "~/bin/tool" keeps its tilde, so expansion is left to
        // the caller. One non-text element rejects the whole argument list, even when the first
        // element is usable text.
        EXPECT_EQ(CleanScanner::executablePath(testCase.item), testCase.expected) << testCase.name;
    }
}

// The home lies inside root, so user and system launch folders share one tree, while programs
// placed directly under temp lie outside that root.
class BrokenLaunchItemsTest : public ::testing::Test {
protected:
    TempDir temp;
    std::filesystem::path root = temp.mkdir("root");
    std::filesystem::path home = temp.mkdir("root/Users/ann");
    std::filesystem::path agents = temp.mkdir("root/Users/ann/Library/LaunchAgents");

    std::filesystem::path agent(const std::string& name, const std::string& bytes) {
        return temp.write("root/Users/ann/Library/LaunchAgents/" + name, bytes);
    }
};

TEST_F(BrokenLaunchItemsTest, ReportsItemsWhoseProgramIsMissingWithTheProgramAsWritten) {
    // This program exists outside root and its item must not be reported, which shows that
    // absolute program paths are looked up as written and not below the system root.
    const auto tool = temp.write("opt/app~2/bin/tool", "#!/bin/sh\n");
    temp.write("root/Users/ann/bin/present", "#!/bin/sh\n");
    std::filesystem::create_symlink(temp / "nowhere", temp / "dangling");

    agent("present.plist", launchItem("present", program(tool.string())));
    // The leading "~" must expand to the fixture home, where bin/present was written above;
    // expanding it to the home of the user running the tests would report this item.
    agent("tilde-present.plist", launchItem("tilde-present", programArguments({"~/bin/present", "-x"})));
    agent("tilde-missing.plist", launchItem("tilde-missing", programArguments({"~/bin/absent", "--run"})));
    // A "~" inside the path is part of the name: this program exists and the item works.
    agent("inner-tilde.plist", launchItem("inner-tilde", program(tool.string())));
    agent("inner-tilde-missing.plist",
          launchItem("inner-tilde-missing", program((temp / "opt/app~3/bin/tool").string())));
    // The empty Program wins over the missing argument, and an empty path gives nothing to look
    // for, so the item is not reported.
    agent("empty-program.plist",
          launchItem("empty-program", program("") + programArguments({(temp / "absent").string()})));
    // The link exists but its target does not. The check has to follow links, or this item would
    // pass as working.
    agent("dangling.plist", launchItem("dangling", program((temp / "dangling").string())));
    // A name without a slash is not a location that can be checked, so "sh" is not reported as
    // missing.
    agent("bare-name.plist", launchItem("bare-name", programArguments({"sh", "-c", "true"})));
    agent("no-program.plist", launchItem("no-program", ""));
    // Unparseable items, and lists whose root is not a dictionary, are passed over here; broken
    // syntax alone is not a finding of this scan.
    agent("unparseable.plist", "{ Program = ");
    agent("array.plist", xmlPlist("<array><string>/absent</string></array>"));
    agent("legacy.plist", "{ Label = legacy; ProgramArguments = (\"/opt/legacy/absent\"); }");
    agent("Sub/nested.plist", launchItem("nested", program("/opt/nested/absent")));
    agent("wrong-extension.plist.disabled", launchItem("x", program("/opt/x/absent")));

    auto found = scannerSeeing({}).scanBrokenLoginItems(makeContext(home, root));
    EXPECT_EQ(displayNames(found),
              (std::set<std::string>{"tilde-missing.plist", "inner-tilde-missing.plist", "dangling.plist",
                                     "legacy.plist", "nested.plist"}));

    const auto* tildeMissing = findByPath(found, (agents / "tilde-missing.plist").string());
    ASSERT_NE(tildeMissing, nullptr) << ::testing::PrintToString(pathsOf(found));
    EXPECT_EQ(tildeMissing->kind, CandidateKind::brokenLoginItem);
    EXPECT_EQ(tildeMissing->module, CorvaneModule::clean);
    EXPECT_EQ(tildeMissing->safety, SafetyClassification::reviewRecommended);
    EXPECT_EQ(tildeMissing->behavior, RemovalBehavior::moveToTrash);
    EXPECT_EQ(tildeMissing->reason, "This launch item points to a missing executable.");
    EXPECT_EQ(tildeMissing->sizeBytes, allocated(agents / "tilde-missing.plist"));
    // Compares the entire map, so extra keys fail as well. The missing program keeps its "~",
    // showing that the expanded path serves the lookup and not the report.
    EXPECT_EQ(tildeMissing->metadata, (Metadata{{"missingExecutable", "~/bin/absent"},
                                                {"manualReviewRequired", "false"},
                                                {"batchCleanupEligible", "true"},
                                                {"batchCleanupReason", "missing-login-item-executable"}}));

    const auto* innerTilde = findByPath(found, (agents / "inner-tilde-missing.plist").string());
    ASSERT_NE(innerTilde, nullptr);
    EXPECT_EQ(innerTilde->metadata.at("missingExecutable"), (temp / "opt/app~3/bin/tool").string());
}

// The last context argument switches the system folders on. They are read below the fixture root,
// so the real folders of the machine don't affect the result.
TEST_F(BrokenLaunchItemsTest, SystemFoldersAreReadUnderTheSystemRootOnlyWhenAsked) {
    agent("user.plist", launchItem("user", program("/opt/user/absent")));
    temp.write("root/Library/LaunchAgents/system-agent.plist", launchItem("a", program("/opt/a/absent")));
    temp.write("root/Library/LaunchDaemons/system-daemon.plist", launchItem("d", program("/opt/d/absent")));

    const auto scanner = scannerSeeing({});
    auto userOnly = scanner.scanBrokenLoginItems(makeContext(home, root, 12, false));
    EXPECT_EQ(pathsOf(userOnly), std::vector<std::string>{(agents / "user.plist").string()});

    auto withSystem = scanner.scanBrokenLoginItems(makeContext(home, root, 12, true));
    // The order counts here: the user's agents come first, then the system agents, then the
    // daemons. Sorting by path would put Library before Users and fail.
    EXPECT_EQ(pathsOf(withSystem), (std::vector<std::string>{(agents / "user.plist").string(),
                                                             (root / "Library/LaunchAgents/system-agent.plist").string(),
                                                             (root / "Library/LaunchDaemons/system-daemon.plist").string()}));
}

} // namespace
} // namespace corvane
