/*
 * Tests the shared building blocks of the readiness checklists with a small family defined here:
 * two ids, three statuses and one artefact type. Loading turns an optional path into a status that
 * holds the path, the artefact or an error. The evidence functions then decide from that status
 * whether a point holds and, if not, which sentence explains it. Finally, rows are filtered,
 * judged as a whole and taken through JSON.
 */
#include "CorvaneCore/Backend/Readiness/ReadinessEvidence.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/EnumTable.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

using testing::TempDir;

// A small checklist family of its own, shaped like every real one.
enum class ReadinessEvidenceTestID { first, second };
// The size argument has to match the number of entries. These names are the text that rows carry
// in JSON.
inline constexpr EnumTable<ReadinessEvidenceTestID, 2> kReadinessEvidenceTestIDNames{{{
    {ReadinessEvidenceTestID::first, "first"},
    {ReadinessEvidenceTestID::second, "second"},
}}};
// Ties the enum's JSON form to the table, so second is written as "second" and read back from it.
CORVANE_JSON_ENUM(ReadinessEvidenceTestID, kReadinessEvidenceTestIDNames)

enum class ReadinessEvidenceTestStatus { passed, failed, reviewRequired };
// Includes reviewRequired, which is neither passed nor failed, to show that such a row still
// counts as open.
inline constexpr EnumTable<ReadinessEvidenceTestStatus, 3> kReadinessEvidenceTestStatusNames{{{
    {ReadinessEvidenceTestStatus::passed, "passed"},
    {ReadinessEvidenceTestStatus::failed, "failed"},
    {ReadinessEvidenceTestStatus::reviewRequired, "reviewRequired"},
}}};
CORVANE_JSON_ENUM(ReadinessEvidenceTestStatus, kReadinessEvidenceTestStatusNames)

using ReadinessEvidenceTestRow = Readiness::Requirement<ReadinessEvidenceTestID, ReadinessEvidenceTestStatus>;

// The smallest artefact that fits the shared templates: one flag to confirm, the two signature
// texts and the notes.
struct ReadinessEvidenceTestArtifact {
    bool verified = false;
    std::string reviewer;
    std::string reviewedAt;
    std::vector<std::string> notes;

    bool hasReviewMetadata() const { return Readiness::hasReviewMetadata(reviewer, reviewedAt); }
};

// nlohmann finds this function through the artefact's namespace, so it has to stay beside the
// struct. Members are read one by one and the first missing one throws with its name, which
// becomes the load error tested below. Keys not asked for, such as "unknown", are ignored.
void from_json(const Json& json, ReadinessEvidenceTestArtifact& artifact) {
    artifact.verified = requireMember<bool>(json, "verified");
    artifact.reviewer = requireMember<std::string>(json, "reviewer");
    artifact.reviewedAt = requireMember<std::string>(json, "reviewedAt");
    artifact.notes = requireMember<std::vector<std::string>>(json, "notes");
}

using ReadinessEvidenceTestStatusOfLoad = Readiness::AuditArtifactStatus<ReadinessEvidenceTestArtifact>;

// The hint begins with a blank because it is joined directly to the row's own sentence: "Base."
// becomes "Base. Provide --test-audit."
constexpr Readiness::FamilyWording kReadinessEvidenceTestWording{"test", " Provide --test-audit."};

ReadinessEvidenceTestStatusOfLoad loadReadinessEvidenceTestArtifact(const std::optional<std::string>& path) {
    return Readiness::loadAuditArtifact<ReadinessEvidenceTestArtifact>(path);
}

// Only blankness is judged. The date is not parsed, so "last Tuesday" and a day in 2999 both
// count.
TEST(ReadinessEvidence, ReviewMetadataNeedsBothTextsNonBlank) {
    struct MetadataCase {
        const char* reviewer;
        const char* reviewedAt;
        bool expected;
    };
    const std::vector<MetadataCase> cases = {
        {"QA Team", "2026-12-01T10:00:00Z", true}, {"QA", "last Tuesday", true}, {"QA", "2999-01-01", true},
        {" \t", "2026-12-01", false},              {"QA", "\n", false},          {"", "", false},
        {"\xE3\x80\x80", "2026", false},  // an ideographic space is blank too
    };
    for (const auto& metadataCase : cases) {
        EXPECT_EQ(Readiness::hasReviewMetadata(metadataCase.reviewer, metadataCase.reviewedAt), metadataCase.expected)
            << "[" << metadataCase.reviewer << "] [" << metadataCase.reviewedAt << "]";
    }
}

// A load that goes wrong is reported in the status rather than thrown, so a checklist can still
// build all its rows.
TEST(ReadinessEvidence, LoadsTheArtefactOrSaysWhyNot) {
    TempDir temp;
    const std::string valid = temp.write("valid.json", R"({"verified":true,"reviewer":"QA","reviewedAt":"now",
                                                           "notes":[],"unknown":1})")
                                  .string();
    const std::string noNotes = temp.write("no-notes.json", R"({"verified":true,"reviewer":"QA","reviewedAt":"x"})").string();
    const std::string nullReviewer =
        temp.write("null.json", R"({"verified":true,"reviewer":null,"reviewedAt":"x","notes":[]})").string();
    const std::string notJson = temp.write("text.json", "reviewed: yes").string();
    // A directory with a file-like name, for a path that exists but cannot be read as a file.
    const std::string folder = temp.mkdir("folder.json").string();

    struct LoadCase {
        const char* name;
        std::optional<std::string> path;
        std::optional<std::string> expectedPath;
        bool loaded;
        std::optional<std::string> loadError;
    };
    // The path is trimmed before use, and the trimmed form is what the status keeps. A blank path
    // equals no path: no artefact and no error either, since nothing was claimed. A null member
    // counts as missing, so it gives the same message as an absent key.
    const std::vector<LoadCase> cases = {
        {"no path", std::nullopt, std::nullopt, false, std::nullopt},
        {"blank path", std::string("  \n"), std::nullopt, false, std::nullopt},
        {"valid", valid, valid, true, std::nullopt},
        {"trailing newline", valid + "\n", valid, true, std::nullopt},
        {"missing", temp.path().string() + "/missing.json", temp.path().string() + "/missing.json", false,
         std::string("not found")},
        {"no notes", noNotes, noNotes, false, std::string("Missing required key \"notes\".")},
        {"null reviewer", nullReviewer, nullReviewer, false, std::string("Missing required key \"reviewer\".")},
        {"not JSON", notJson, notJson, false, std::string(Readiness::artifactNotJson)},
    };
    for (const auto& loadCase : cases) {
        const auto status = loadReadinessEvidenceTestArtifact(loadCase.path);
        EXPECT_EQ(status.path, loadCase.expectedPath) << loadCase.name;
        EXPECT_EQ(status.artifact.has_value(), loadCase.loaded) << loadCase.name;
        EXPECT_EQ(status.loadError, loadCase.loadError) << loadCase.name;
    }
    // Kept out of the table because the message may depend on the platform; only its presence is
    // checked.
    const auto folderStatus = loadReadinessEvidenceTestArtifact(folder);
    EXPECT_FALSE(folderStatus.artifact);
    // Must stop the test when no error is set, as the next line dereferences it.
    ASSERT_TRUE(folderStatus.loadError);
    EXPECT_FALSE(folderStatus.loadError->empty());
}

TEST(ReadinessEvidence, ArtefactSizeCapIsInclusive) {
    TempDir temp;
    const std::string body = R"({"verified":true,"reviewer":"QA","reviewedAt":"now","notes":[]})";
    // JSON allows blanks after the value, so padding changes the size and nothing else. The size
    // must not be below the body's length, or the unsigned subtraction would wrap.
    const auto padded = [&](std::size_t size) { return body + std::string(size - body.size(), ' '); };
    // 524,288 bytes is 512 times 1024. That size still loads, and one byte more is refused with a
    // message that states the cap.
    const std::string atCap = temp.write("at-cap.json", padded(524'288)).string();
    const std::string overCap = temp.write("over-cap.json", padded(524'289)).string();
    EXPECT_TRUE(loadReadinessEvidenceTestArtifact(atCap).artifact);
    EXPECT_EQ(loadReadinessEvidenceTestArtifact(overCap).loadError,
              "Input exceeds maximum allowed size of 524288 byte(s).");
}

// Each status lacks one thing more basic than the next: a path, a usable file, a signature, the
// flag. The sentence names the first of them that is missing.
TEST(ReadinessEvidence, EvidenceFailureSaysWhatIsMissing) {
    ReadinessEvidenceTestArtifact reviewed{true, "QA", "now", {}};
    // The flag is true but the reviewer is blank, so only the signature can be at fault. The name
    // ends in an underscore because unsigned is a keyword.
    ReadinessEvidenceTestArtifact unsigned_{true, " ", "now", {}};
    struct FailureCase {
        const char* name;
        ReadinessEvidenceTestStatusOfLoad status;
        std::string expected;
    };
    const std::vector<FailureCase> cases = {
        {"no path", {}, "Base. Provide --test-audit."},
        {"load error", {std::string("/a.json"), std::nullopt, std::string("not found")},
         "Base. The claimed test audit artifact at /a.json could not be used: not found"},
        {"no review metadata", {std::string("/a.json"), unsigned_, std::nullopt},
         "Base. The claimed test audit artifact at /a.json is missing reviewer or reviewedAt metadata."},
        {"flag not set", {std::string("/a.json"), reviewed, std::nullopt},
         "Base. The claimed test audit artifact at /a.json does not verify the point."},
    };
    for (const auto& failureCase : cases) {
        EXPECT_EQ(Readiness::auditEvidenceFailure(failureCase.status, kReadinessEvidenceTestWording, "Base.", "the point"),
                  failureCase.expected)
            << failureCase.name;
        // With true, the row's own condition holds and the text equals that of
        // auditEvidenceFailure. With false, the base sentence stands alone whatever the artefact's
        // state, because the artefact is not yet what is missing.
        EXPECT_EQ(Readiness::evidenceFailure(true, failureCase.status, kReadinessEvidenceTestWording, "Base.", "the point"),
                  failureCase.expected)
            << failureCase.name;
        EXPECT_EQ(Readiness::evidenceFailure(false, failureCase.status, kReadinessEvidenceTestWording, "Base.", "the point"),
                  "Base.")
            << failureCase.name;
    }

    const auto verified = [](const ReadinessEvidenceTestArtifact& artifact) { return artifact.verified; };
    // The template argument is written out because a braced list gives the compiler nothing to
    // deduce it from. Evidence holds only with a loaded artefact, a signature and a true flag; the
    // checks below take these away one at a time.
    EXPECT_TRUE(Readiness::evidenceHolds<ReadinessEvidenceTestArtifact>({std::string("/a"), reviewed, {}}, verified));
    EXPECT_FALSE(Readiness::evidenceHolds<ReadinessEvidenceTestArtifact>({std::string("/a"), unsigned_, {}}, verified));
    // Changed only now, after the check that needs it true. The table above holds its own copy.
    reviewed.verified = false;
    EXPECT_FALSE(Readiness::evidenceHolds<ReadinessEvidenceTestArtifact>({std::string("/a"), reviewed, {}}, verified));
    EXPECT_FALSE(Readiness::evidenceHolds<ReadinessEvidenceTestArtifact>({}, verified));
}

TEST(ReadinessEvidence, ReadyOnlyWhenEveryRowPassed) {
    using Status = ReadinessEvidenceTestStatus;
    const ReadinessEvidenceTestRow passed{ReadinessEvidenceTestID::first, Status::passed, "First", "Done."};
    const ReadinessEvidenceTestRow review{ReadinessEvidenceTestID::second, Status::reviewRequired, "Second", "Review."};
    const ReadinessEvidenceTestRow failed{ReadinessEvidenceTestID::second, Status::failed, "Second", "Missing."};
    // An empty list counts as passed, since no row speaks against it.
    EXPECT_TRUE(Readiness::allRequirementsPassed(std::vector<ReadinessEvidenceTestRow>{}));
    EXPECT_TRUE(Readiness::allRequirementsPassed(std::vector{passed, passed}));
    EXPECT_TRUE(Readiness::remainingRequirements(std::vector{passed}).empty());
    EXPECT_FALSE(Readiness::allRequirementsPassed(std::vector{passed, review}));
    // The rows left over keep their order, and both failed and reviewRequired are among them.
    EXPECT_EQ(Readiness::remainingRequirements(std::vector{failed, passed, review}), (std::vector{failed, review}));
}

TEST(ReadinessEvidence, RequirementRowsKeepAllFourKeys) {
    const ReadinessEvidenceTestRow row{ReadinessEvidenceTestID::second, ReadinessEvidenceTestStatus::reviewRequired,
                                       "Second", "Review it."};
    const Json json = row;
    EXPECT_EQ(json, (Json{{"id", "second"}, {"status", "reviewRequired"}, {"title", "Second"}, {"detail", "Review it."}}));
    EXPECT_EQ(json.get<ReadinessEvidenceTestRow>(), row);
    // Each pass starts from a fresh copy with a single key removed, so every key is shown to be
    // required by itself.
    for (const char* key : {"id", "status", "title", "detail"}) {
        Json missing = json;
        missing.erase(key);
        EXPECT_THROW((void)missing.get<ReadinessEvidenceTestRow>(), CorvaneError) << key;
    }
    Json unknownStatus = json;
    // A name outside the table is an error and is not mapped to some default status.
    unknownStatus["status"] = "waived";
    EXPECT_THROW((void)unknownStatus.get<ReadinessEvidenceTestRow>(), CorvaneError);
}

} // namespace
} // namespace corvane
