/*
 * Checks that the LaunchDaemon job the install planner writes as XML reads back as the same
 * record. readBack takes the planner's text through the property-list parser and then through
 * fromPropertyList, so writer and reader are tested against each other. Searches in the raw text
 * pin what a round trip can't show, namely escaping and key order. Refusals are covered too: text
 * that XML can't hold gives no plist, and a plist with a key missing or of another type gives no
 * job.
 */
#include "CorvaneCore/Helper/PrivilegedHelperLaunchDaemonPlist.hpp"

#include <string>

#include <gtest/gtest.h>

#include "CorvaneCore/Helper/PrivilegedHelperInstallPlanner.hpp"

namespace corvane {
namespace {

using Planner = PrivilegedHelperInstallPlanner;

// Gives nullopt both for text that doesn't parse and for a property list that isn't a complete
// job. A test that has to tell the two apart must call the parser itself.
std::optional<PrivilegedHelperLaunchDaemonPlist> readBack(const std::string& xml) {
    const auto value = PropertyListReader::parse(xml);
    if (!value) return std::nullopt;
    return PrivilegedHelperLaunchDaemonPlist::fromPropertyList(*value);
}

TEST(PrivilegedHelperLaunchDaemonPlist, RepairFlowJobReadsBackWithItsValues) {
    const auto xml = Planner::launchDaemonPlistXML("com.brellix.helper", "/Library/PrivilegedHelperTools/com.brellix.helper",
                                                   "com.brellix.helper");
    ASSERT_TRUE(xml);
    const auto job = readBack(*xml);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->label, "com.brellix.helper");
    EXPECT_EQ(job->programArguments,
              (std::vector<std::string>{"/Library/PrivilegedHelperTools/com.brellix.helper", "--compact"}));
    EXPECT_FALSE(job->runAtLoad);
    EXPECT_FALSE(job->keepAlive);
    EXPECT_EQ(job->machServices, (std::map<std::string, bool>{{"com.brellix.helper", true}}));
    EXPECT_EQ(job->standardOutPath, "/var/log/com.brellix.helper.out.log");
    EXPECT_EQ(job->standardErrorPath, "/var/log/com.brellix.helper.err.log");
    // The two flags are written, never left out, and the keys keep the record's order.
    EXPECT_NE(xml->find("\t<key>RunAtLoad</key>\n\t<false/>\n\t<key>KeepAlive</key>\n\t<false/>\n"), std::string::npos);
    // readBack has already found a job, so these keys exist and comparing their offsets tests
    // their order alone.
    EXPECT_LT(xml->find("<key>Label</key>"), xml->find("<key>ProgramArguments</key>"));
    EXPECT_LT(xml->find("<key>KeepAlive</key>"), xml->find("<key>MachServices</key>"));
    EXPECT_LT(xml->find("<key>StandardOutPath</key>"), xml->find("<key>StandardErrorPath</key>"));
}

TEST(PrivilegedHelperLaunchDaemonPlist, LabelsAndPathsAreWrittenAsGiven) {
    struct JobCase {
        std::string label;
        std::string tool;
        std::string out;
        std::string err;
    };
    const std::vector<JobCase> cases = {
        {"a&b<c>", "/tools/a&b", "/var/log/a&b<c>.out.log", "/var/log/a&b<c>.err.log"},
        {"", "/tools/x", "/var/log/.out.log", "/var/log/.err.log"},
        {"com.example.helper", "/Library/Privileged Helper Tools/com.example.helper",
         "/var/log/com.example.helper.out.log", "/var/log/com.example.helper.err.log"},
    };
    for (const auto& jobCase : cases) {
        const auto xml = Planner::launchDaemonPlistXML(jobCase.label, jobCase.tool, jobCase.label);
        ASSERT_TRUE(xml) << jobCase.label;
        const auto job = readBack(*xml);
        ASSERT_TRUE(job) << *xml;
        EXPECT_EQ(job->label, jobCase.label);
        EXPECT_EQ(job->programArguments, (std::vector<std::string>{jobCase.tool, "--compact"}));
        EXPECT_EQ(job->machServices, (std::map<std::string, bool>{{jobCase.label, true}}));
        EXPECT_EQ(job->standardOutPath, jobCase.out);
        EXPECT_EQ(job->standardErrorPath, jobCase.err);
    }
    const auto ampersand = *Planner::launchDaemonPlistXML("a&b<c>", "/tools/a&b", "a&b<c>");
    // Once escaped, the ampersand is followed by "amp;", so the raw text must be gone everywhere,
    // the tool path included. The label is also the dictionary key under MachServices, which is
    // why key text is checked as well as string values.
    EXPECT_EQ(ampersand.find("a&b"), std::string::npos);
    EXPECT_NE(ampersand.find("<key>a&amp;b&lt;c&gt;</key>"), std::string::npos);
    EXPECT_NE(ampersand.find("<string>/var/log/a&amp;b&lt;c&gt;.err.log</string>"), std::string::npos);
    EXPECT_NE(Planner::launchDaemonPlistXML("", "/tools/x", "")->find("<string></string>"), std::string::npos);
}

TEST(PrivilegedHelperLaunchDaemonPlist, TextXmlCannotHoldGivesNoJobAndAFailedRow) {
    // XML 1.0 has no way to write the control character 0x01, and the byte 0xff can't occur in
    // UTF-8. The letter after \x01 must not be a hex digit, or it would become part of the escape.
    EXPECT_FALSE(Planner::launchDaemonPlistXML("bad\x01label", "/tools/x", "bad\x01label"));
    EXPECT_FALSE(Planner::launchDaemonPlistXML("label", "/tools/\xff", "label"));
    const auto plan = Planner::standard().plan(std::filesystem::path("/tmp/CorvaneHelper"), std::nullopt,
                                               std::string("bad\x01label"), std::nullopt, false, false, std::nullopt);
    EXPECT_EQ(plan.launchDaemonPlistXML, std::nullopt);
    // The row is taken by position, so the id check below catches a reordered list; at() throws if
    // there are fewer than seven rows.
    const auto& row = plan.requirements.at(6);
    EXPECT_EQ(row.id, PrivilegedHelperInstallRequirementID::launchDaemonPlist);
    EXPECT_EQ(row.status, PrivilegedHelperInstallRequirementStatus::failed);
    EXPECT_EQ(row.detail, "LaunchDaemon plist preview could not be generated without a helper executable path.");
}

TEST(PrivilegedHelperLaunchDaemonPlist, ReadingNeedsAllSevenKeysWithTheirTypes) {
    const auto xml = *Planner::launchDaemonPlistXML("l", "/t", "l");
    // Shows that the untouched plist is readable, so each refusal in the loop comes from the one
    // change made there.
    ASSERT_TRUE(readBack(xml));
    for (const char* key : {"Label", "ProgramArguments", "RunAtLoad", "KeepAlive", "MachServices", "StandardOutPath",
                            "StandardErrorPath"}) {
        // Parsed afresh for each key, so an earlier removal can't cause a later refusal.
        auto value = *PropertyListReader::parse(xml);
        std::get<PropertyListDictionary>(value.storage).erase(key);
        EXPECT_FALSE(PrivilegedHelperLaunchDaemonPlist::fromPropertyList(value)) << "without " << key;
        auto retyped = *PropertyListReader::parse(xml);
        // None of the seven keys holds an integer, so one wrong value serves for them all.
        std::get<PropertyListDictionary>(retyped.storage)[key] = PropertyListValue{std::int64_t{1}};
        EXPECT_FALSE(PrivilegedHelperLaunchDaemonPlist::fromPropertyList(retyped)) << "retyped " << key;
    }
}

} // namespace
} // namespace corvane
