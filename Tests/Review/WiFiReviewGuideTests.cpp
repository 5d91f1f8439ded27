/*
 * Checks how WiFiReviewGuide lists preferred networks through networksetup, without running the
 * tool. A ScriptedProcessRunner supplies the exit status and output and records the invocations,
 * so the tests can see both what was started and what was made of the answer. An interface name is
 * checked first, then the tool runs, and its output is parsed only into records when the run
 * succeeded; refusals and failed runs both end in an empty list.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "CorvaneCore/Foundation/ScriptedProcessRunner.hpp"
#include "CorvaneCore/Review/WiFiReviewGuide.hpp"

namespace corvane {
namespace {

std::vector<std::string> wifiSsids(const std::vector<WiFiNetworkRecord>& records) {
    std::vector<std::string> names;
    for (const auto& record : records) names.push_back(record.ssid);
    return names;
}

TEST(WiFiReviewGuide, RefusedInterfaceNamesStartNoProcess) {
    auto runner = std::make_shared<ScriptedProcessRunner>();
    // The answer holds a network whatever the arguments are, so a refused name that still reached
    // the tool would show up as a recorded run.
    runner->scriptAnyArguments("/usr/sbin/networksetup", {0, "Preferred networks on x:\n\tHome\n", ""});
    const WiFiReviewGuide guide(runner);
    const std::string longest(32, 'a');
    struct Row {
        std::string name;
        bool accepted;
    };
    // Whitespace around a name is trimmed, but inside it refuses the name. A leading dash is
    // refused because the tool would read it as an option, and length ends at 32: 32 letters pass,
    // 33 do not.
    const Row rows[] = {
        {"-h", false},      {"en0;x", false},         {"en 0", false},       {"", false},
        {"  \t", false},    {std::string(33, 'a'), false}, {"en0/..", false},  {"en0\nen1", false},
        {"$(id)", false},   {"en0", true},            {" en0 ", true},       {"\ten0\n", true},
        {longest, true},    {"wlp2s0", true},         {"wl.a_b-1", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("\"" + row.name + "\"");
        EXPECT_EQ(WiFiReviewGuide::isSupportedInterfaceName(row.name), row.accepted);
        // The runner is shared by all rows and keeps its record, so each row compares against the
        // count before its own call.
        const auto before = runner->invocations().size();
        const auto networks = guide.preferredNetworks(row.name);
        const auto invocations = runner->invocations();
        if (!row.accepted) {
            EXPECT_TRUE(networks.empty());
            EXPECT_EQ(invocations.size(), before);
            continue;
        }
        // An assertion that stops the test, because back() below needs at least one invocation.
        ASSERT_EQ(invocations.size(), before + 1);
        EXPECT_EQ(invocations.back().executablePath, "/usr/sbin/networksetup");
        EXPECT_EQ(invocations.back().arguments.size(), 2u);
        EXPECT_EQ(invocations.back().arguments.at(0), "-listpreferredwirelessnetworks");
        // The argument must be the trimmed name: " en0 " and "\ten0\n" are accepted but reach the
        // tool without their whitespace.
        EXPECT_EQ(invocations.back().arguments.at(1).find_first_of(" \t\n"), std::string::npos);
        EXPECT_EQ(invocations.back().timeoutSeconds, std::optional<double>(60));
        EXPECT_EQ(wifiSsids(networks), (std::vector<std::string>{"Home"}));
    }
}

TEST(WiFiReviewGuide, ParsingKeepsOneRecordPerNameInOrder) {
    struct Row {
        const char* name;
        std::string output;
        std::vector<std::string> ssids;
    };
    // One record is made per listed line, so a repeated Home stays twice. Lines holding the
    // heading words in either case are dropped, which takes "My Preferred Networks" with them.
    // Outer whitespace goes, including the carriage return after Two, while the double space
    // inside "Guest  Wi-Fi" stays.
    const Row rows[] = {
        {"heading and tab-indented names", "Preferred networks on en0:\n\tHome\n\tCafe Corner\n\tHome\n",
         {"Home", "Cafe Corner", "Home"}},
        {"blank lines between names", "\n\tOne\n\n   \n\tTwo\r\n\n", {"One", "Two"}},
        {"names holding the heading words", "PREFERRED NETWORKS ON en1:\n\tMy Preferred Networks\n\tOffice\n",
         {"Office"}},
        {"inner spaces kept", "\t  Guest  Wi-Fi  \n", {"Guest  Wi-Fi"}},
        {"no trailing line feed", "Preferred networks on en0:\n\tLast", {"Last"}},
        {"nothing", "", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(wifiSsids(WiFiReviewGuide::parsePreferredNetworks(row.output)), row.ssids);
    }
}

TEST(WiFiReviewGuide, FailedRunsGiveAnEmptyList) {
    struct Row {
        const char* name;
        std::int32_t status;
    };
    // The output scripted below is a valid list in each row, so only the status can make the
    // result empty.
    const Row rows[] = {{"non-zero exit", 1}, {"time-out", -2}, {"could not start", -1}, {"signal", 9}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto runner = std::make_shared<ScriptedProcessRunner>();
        runner->script("/usr/sbin/networksetup", {"-listpreferredwirelessnetworks", "en0"},
                       {row.status, "Preferred networks on en0:\n\tHome\n", "error"});
        EXPECT_TRUE(WiFiReviewGuide(runner).preferredNetworks("en0").empty());
    }
}

TEST(WiFiReviewGuide, AvailabilityFollowsTheToolAndRecordsAreJson) {
    auto runner = std::make_shared<ScriptedProcessRunner>();
    // Availability is judged from the tool's path alone; no answer is scripted for this runner.
    // /bin/sh serves as a program that is present.
    EXPECT_FALSE(WiFiReviewGuide(runner, "/nonexistent/networksetup").isListingAvailable());
    EXPECT_TRUE(WiFiReviewGuide(runner, "/bin/sh").isListingAvailable());
    EXPECT_EQ(WiFiReviewGuide::systemSettingsURL(), "x-apple.systempreferences:com.apple.preference.network");

    const WiFiNetworkRecord record{"Cafe Corner"};
    // The conversion is checked in both directions, so the key "ssid" cannot change on one side
    // only.
    const nlohmann::json json = record;
    EXPECT_EQ(json, nlohmann::json::parse(R"({"ssid":"Cafe Corner"})"));
    EXPECT_EQ(json.get<WiFiNetworkRecord>(), record);
}

} // namespace
} // namespace corvane
