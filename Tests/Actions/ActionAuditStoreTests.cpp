/*
 * Checks the audit log at two levels: one event through its JSON conversion, and whole log files
 * through append and load. The small builders make candidates and events with fixed dates, so
 * expected order and date text are known beforehand. Many tests then compare what load returns
 * with the text on disk, because the two may differ in order: the file puts the latest append
 * first, while load sorts by date. Every log lies below a TempDir of its own test or case, so no
 * test depends on what another wrote.
 */
#include "CorvaneCore/Actions/ActionAuditStore.hpp"

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Support/TempDir.hpp"

namespace corvane {
namespace {

using corvane::testing::TempDir;

// The name goes into both the display name and the path, so odd bytes in it reach the stable key
// too. Module, kind and path form that key: the default name gives
// "clean|userCache|~/Library/Caches/Caches||". A test below spells such a key out, so changing
// these fields breaks it.
ScanCandidate sampleCandidate(const std::string& name = "Caches") {
    ScanCandidate candidate;
    candidate.module = CorvaneModule::clean;
    candidate.kind = CandidateKind::userCache;
    candidate.displayName = name;
    candidate.path = "~/Library/Caches/" + name;
    candidate.sizeBytes = 1024;
    candidate.safety = SafetyClassification::safeDefault;
    candidate.behavior = RemovalBehavior::moveToTrash;
    return candidate;
}

// Takes whole seconds, which is all the file form can hold, so a stored event reads back with the
// same date. Without a token the event carries none, and its JSON then has no token member.
ActionAuditEvent eventAt(long long unixTime, const std::string& message,
                         std::optional<std::string> token = std::nullopt) {
    return ActionAuditEvent(makeUUID(), dateFromUnixSeconds(unixTime), sampleCandidate(), ActionExecutionStatus::completed,
                            message, std::move(token));
}

// Keeps the order of the events, so comparing the result checks sorting as well as content.
std::vector<std::string> messages(const std::vector<ActionAuditEvent>& events) {
    std::vector<std::string> out;
    for (const auto& event : events) out.push_back(event.message);
    return out;
}

// Binary mode keeps the bytes as stored, which the checks on moved-aside files need. A file that
// cannot be opened reads as empty text.
std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// rfind with position 0 can match only at the start of the name, so this is a prefix test and
// whatever follows the prefix is left open. Subfolders are not searched, and the order of the
// result is unspecified.
std::vector<std::filesystem::path> movedAsideFiles(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind("action-audit.json.unreadable-", 0) == 0) found.push_back(entry.path());
    }
    return found;
}

TEST(ActionAuditEvent, CopiesTheCandidateAndWritesTheFileForm) {
    auto candidate = sampleCandidate();
    const auto token = makeUUID();
    // The extra 750 ms must vanish in the file form: 1700000000.75 is written as 22:13:20Z, with
    // no fraction.
    ActionAuditEvent event(makeUUID(), dateFromUnixSeconds(1700000000) + std::chrono::milliseconds(750), candidate,
                           ActionExecutionStatus::skipped, "Skipped because the path is protected.", token);
    EXPECT_EQ(event.candidateID, candidate.id);
    EXPECT_EQ(event.candidateStableKey, candidate.stableKey());
    EXPECT_EQ(event.displayName, "Caches");
    EXPECT_EQ(event.behavior, RemovalBehavior::moveToTrash);
    EXPECT_EQ(event.safety, SafetyClassification::safeDefault);

    Json json = event;
    EXPECT_EQ(json["date"], "2023-11-14T22:13:20Z");
    EXPECT_EQ(json["status"], "skipped");
    EXPECT_EQ(json["behavior"], "moveToTrash");
    EXPECT_EQ(json["safety"], "safeDefault");
    EXPECT_EQ(json["confirmationTokenID"], token);

    // An absent token is left out of the JSON, not written as null, and decoding must accept the
    // missing member.
    event.confirmationTokenID.reset();
    Json withoutToken = event;
    EXPECT_FALSE(withoutToken.contains("confirmationTokenID"));
    auto decoded = withoutToken.get<ActionAuditEvent>();
    EXPECT_FALSE(decoded.confirmationTokenID);
}

TEST(ActionAuditStore, AnItemWhoseNameIsNotUtf8IsRecordedExactly) {
    // "café" in Latin-1 and a stray byte: legitimate Linux names that JSON text cannot hold as they are.
    TempDir dir;
    const ActionAuditStore store(dir / "action-audit.json");
    auto candidate = sampleCandidate("caf\xE9\xFF");
    auto event = ActionAuditEvent::record(candidate, ActionExecutionStatus::completed,
                                          "Moved caf\xE9\xFF to the Trash.", makeUUID());
    event.date = dateFromUnixSeconds(1'700'000'100); // the log keeps whole seconds
    ASSERT_NO_THROW(store.append(event));
    // Appended last but dated 100 seconds earlier, so load returns it second while the file holds
    // it first.
    store.append(eventAt(1'700'000'000, "plain"));

    const auto loaded = store.load();
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0], event);
    EXPECT_EQ(loaded[0].displayName, "caf\xE9\xFF");
    EXPECT_EQ(loaded[0].candidateStableKey, "clean|userCache|~/Library/Caches/caf\xE9\xFF||");

    // The file shows the name with replacement characters and keeps the bytes beside it; the
    // event with a valid name is written exactly as before, with no extra member.
    const Json file = Json::parse(readText(store.url()));
    // Index 1 here and index 0 in `loaded` are the same event: the file goes by time of append,
    // load by date.
    const auto& hostile = file[1];
    // Each of the two bad bytes, E9 and FF, becomes its own replacement character (EF BF BD),
    // hence two of them after "caf".
    EXPECT_EQ(hostile.at("displayName"), "caf\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_TRUE(hostile.contains("displayNameBase64"));
    EXPECT_TRUE(hostile.contains("candidateStableKeyBase64"));
    EXPECT_TRUE(hostile.contains("messageBase64"));
    const auto& plain = file[0];
    EXPECT_FALSE(plain.contains("displayNameBase64"));
    EXPECT_FALSE(plain.contains("messageBase64"));
    EXPECT_FALSE(plain.contains("candidateStableKeyBase64"));
}

TEST(ActionAuditEvent, RefusesMalformedEvents) {
    // A well-formed event as the base: every case changes one member of it, so a throw can be put
    // down to that member.
    Json good = eventAt(1700000000, "ok", makeUUID());
    struct Case {
        const char* label;
        std::function<void(Json&)> spoil;
    };
    const Case cases[] = {
        {"fractional seconds", [](Json& j) { j["date"] = "2023-11-14T22:13:20.5Z"; }},
        {"status not a raw value", [](Json& j) { j["status"] = "Completed"; }},
        {"behaviour not a raw value", [](Json& j) { j["behavior"] = "trash"; }},
        {"safety not a raw value", [](Json& j) { j["safety"] = "safe"; }},
        {"missing message", [](Json& j) { j.erase("message"); }},
        {"id not a UUID", [](Json& j) { j["id"] = "nope"; }},
        {"token id not a UUID", [](Json& j) { j["confirmationTokenID"] = "nope"; }},
        {"wrong type", [](Json& j) { j["displayName"] = 3; }},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, so that the damage of one does not carry over into the next.
        Json spoiled = good;
        c.spoil(spoiled);
        EXPECT_ANY_THROW(spoiled.get<ActionAuditEvent>()) << c.label;
    }
    // Other valid spellings are accepted and normalised: the id comes back in capitals, and
    // 00:13:20 at +02:00 on the 15th is 22:13:20 UTC on the 14th, the same instant as 1700000000.
    Json lower = good;
    lower["id"] = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";
    lower["date"] = "2023-11-15T00:13:20+02:00";
    auto decoded = lower.get<ActionAuditEvent>();
    EXPECT_EQ(decoded.id, "3F2504E0-4F89-41D3-9A0C-0305E82C3301");
    EXPECT_EQ(decoded.date, dateFromUnixSeconds(1700000000));
}

TEST(ActionAuditStore, FirstAppendCreatesTheFolderAndAPrettySortedFile) {
    TempDir home;
    auto url = home / "Library/Application Support/Corvane/action-audit.json";
    ActionAuditStore store(url);
    // Neither the file nor its folders exist yet: load takes that as an empty log, not as an
    // error.
    EXPECT_TRUE(store.load().empty());

    store.append(eventAt(1700000000, "first"));
    auto events = store.load();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].message, "first");

    auto text = readText(url);
    EXPECT_EQ(text.find("confirmationTokenID"), std::string::npos);
    // The space after the colon matters: compact JSON would have none, so this also checks the
    // pretty form.
    EXPECT_NE(text.find("\"date\": \"2023-11-14T22:13:20Z\""), std::string::npos);
    // Sorted keys: behavior comes before candidateID, status before nothing after it.
    EXPECT_LT(text.find("\"behavior\""), text.find("\"candidateID\""));
    EXPECT_LT(text.find("\"safety\""), text.find("\"status\""));
}

TEST(ActionAuditStore, KeepsTheNewest2000EventsNewestFirst) {
    TempDir home;
    auto url = home / "action-audit.json";
    std::vector<ActionAuditEvent> stored;
    // Dates fall by one second per step, so old-0 is the newest and old-1999 the oldest.
    for (int i = 0; i < 2000; ++i) stored.push_back(eventAt(1700000000 - i, "old-" + std::to_string(i)));
    {
        std::ofstream out(url);
        out << Json(stored).dump();
    }
    ActionAuditStore store(url);
    // This makes 2001 events, one over the limit. The oldest, old-1999, is dropped, which leaves
    // old-1998 at the end.
    store.append(eventAt(1800000000, "new"));
    auto events = store.load();
    ASSERT_EQ(events.size(), 2000u);
    EXPECT_EQ(events.front().message, "new");
    EXPECT_EQ(events[1].message, "old-0");
    EXPECT_EQ(events.back().message, "old-1998");
}

TEST(ActionAuditStore, OrdersByDateOnLoadButPutsANewEventFirstInTheFile) {
    TempDir home;
    auto url = home / "action-audit.json";
    ActionAuditStore store(url);
    // Two events of the same second: load cannot tell them apart by date and keeps their file
    // order, where b stands before a because it was appended later.
    store.append(eventAt(1700000100, "same-second-a"));
    store.append(eventAt(1700000100, "same-second-b"));
    store.append(eventAt(1700000000, "older-appended-last"));

    auto onDisk = Json::parse(readText(url));
    EXPECT_EQ(onDisk[0]["message"], "older-appended-last");
    EXPECT_EQ(messages(store.load()),
              (std::vector<std::string>{"same-second-b", "same-second-a", "older-appended-last"}));
}

TEST(ActionAuditStore, ReadsAFileOfExactlyFourMebibytesAndRefusesOneByteMore) {
    TempDir home;
    auto url = home / "action-audit.json";
    std::string body = Json(std::vector<ActionAuditEvent>{eventAt(1700000000, "kept")}).dump();
    // JSON ignores trailing spaces, so the padding changes the size and nothing else. The body
    // must be shorter than the limit, or the unsigned subtraction would wrap.
    std::string exact = body + std::string(ActionAuditStore::maximumFileBytes - body.size(), ' ');
    {
        std::ofstream out(url, std::ios::binary);
        out << exact;
    }
    ActionAuditStore store(url);
    EXPECT_EQ(messages(store.load()), std::vector<std::string>{"kept"});
    {
        // Append mode keeps the padded text and adds a single byte, so only the size can explain
        // the empty result.
        std::ofstream out(url, std::ios::binary | std::ios::app);
        out << ' ';
    }
    EXPECT_TRUE(store.load().empty());
}

TEST(ActionAuditStore, MovesAnUndecodableLogAsideInsteadOfWipingIt) {
    const std::string cases[] = {
        "this is not json",
        R"([{"id": "bad"}])",
        [] {
            // A complete event except for the fraction in its date: one element that fails to
            // decode makes the whole log undecodable.
            Json event = eventAt(1700000000, "fraction");
            event["date"] = "2023-11-14T22:13:20.250Z";
            return Json::array({event}).dump();
        }(),
        R"({"not": "an array"})",
    };
    for (const auto& contents : cases) {
        // A new folder per case, so the single moved-aside file counted below belongs to this
        // case.
        TempDir home;
        auto url = home / "action-audit.json";
        {
            std::ofstream out(url, std::ios::binary);
            out << contents;
        }
        ActionAuditStore store(url);
        EXPECT_TRUE(store.load().empty()) << contents;
        store.append(eventAt(1700000000, "after"));
        // The new log starts with the appended event alone; nothing from the undecodable text is
        // carried into it.
        EXPECT_EQ(messages(store.load()), std::vector<std::string>{"after"}) << contents;
        auto aside = movedAsideFiles(home.path());
        ASSERT_EQ(aside.size(), 1u) << contents;
        EXPECT_EQ(readText(aside[0]), contents);
    }
}

TEST(ActionAuditStore, AppendThrowsAndChangesNothingWhenTheFolderCannotBeMade) {
    TempDir home;
    // A plain file takes the name of the parent folder, so creating that folder must fail whatever
    // the user's permissions are.
    home.write("Corvane", "a plain file where the folder should be");
    ActionAuditStore store(home / "Corvane/action-audit.json");
    EXPECT_THROW(store.append(eventAt(1700000000, "lost")), CorvaneError);
    EXPECT_EQ(readText(home / "Corvane"), "a plain file where the folder should be");
}

TEST(ActionAuditStore, ConcurrentAppendsLoseNoEvent) {
    TempDir home;
    auto url = home / "action-audit.json";
    constexpr int kThreads = 4;
    constexpr int kPerThread = 10;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // `t` is captured by value because the loop changes it while threads run; `url` can be a
        // reference since the joins come before it goes out of scope.
        threads.emplace_back([&, t] {
            // Each thread has a store of its own on the same path, so appends must be kept apart
            // across store objects, not just within one. Two appends that read the same old file
            // would lose an event, and the total would fall below 4 × 10 = 40.
            ActionAuditStore store(url);
            for (int i = 0; i < kPerThread; ++i) store.append(eventAt(1700000000 + i, std::to_string(t) + "-" + std::to_string(i)));
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(ActionAuditStore(url).load().size(), static_cast<std::size_t>(kThreads * kPerThread));
}

} // namespace
} // namespace corvane
