#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneCore/Cloud/CloudDeletion.hpp"
#include "CorvaneCore/Cloud/CloudEviction.hpp"
#include "CorvaneCore/Platform/Trash.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using Status = ActionExecutionStatus;

// A fixture home: a synced film in Dropbox, a link to it beside it, a folder linked to a folder
// outside the home, one linked to /etc, one to /usr/bin, and one linked back into Dropbox.
class CloudFileActionsTest : public ::testing::Test {
protected:
    // The film comes first because create_symlink makes no parent folders: writing the film is
    // what brings the Dropbox folder into being for the links placed in and beside it.
    void SetUp() override {
        film = home.write("Library/CloudStorage/Dropbox/film.mov", "film");
        // create_symlink takes the existing target first and the new link second.
        fs::create_symlink(film, home / "Library/CloudStorage/Dropbox/link.mov");
        outside.write("away.mov", "away");
        fs::create_symlink(outside.path(), home / "Library/CloudStorage/Away");
        fs::create_symlink("/etc", home / "Library/CloudStorage/Etc");
        fs::create_symlink("/usr/bin", home / "Library/CloudStorage/Bin");
        // Unlike the other folder links, this one leads to a place inside the home, so
        // ~/Inner/film.mov resolves to the film itself and only a check for links along the way
        // can refuse it.
        fs::create_symlink(home / "Library/CloudStorage/Dropbox", home / "Inner");
    }

    // The path is stored exactly as given, so a leading tilde is left for the service to expand.
    // The display name stays film.mov for every candidate, even where the path names another file.
    static ScanCandidate cloudCandidate(std::optional<std::string> path, Metadata metadata,
                                        CandidateKind kind = CandidateKind::cloudFile) {
        ScanCandidate candidate;
        candidate.module = CorvaneModule::cloud;
        candidate.kind = kind;
        candidate.displayName = "film.mov";
        candidate.path = std::move(path);
        candidate.metadata = std::move(metadata);
        return candidate;
    }

    TempDir home;
    TempDir outside;
    // Holds the full path of the film, while the candidates name it with a tilde. Comparing
    // against it therefore also checks that the service expanded the tilde with the home it was
    // given.
    fs::path film;
};

// One row of either table: a candidate, the two flags for the call and the expected outcome. A row
// without a path gives a candidate that has none. The kind comes last so that rows for ordinary
// cloud files can leave it out.
struct CloudActionCase {
    std::string name;
    std::optional<std::string> path; // "OUTSIDE" stands for a file in the other temporary folder
    Metadata metadata;
    bool dryRun;
    bool confirmed;
    Status status;
    std::string message; // "DRY" stands for the dry-run sentence of the film
    CandidateKind kind = CandidateKind::cloudFile;
};

// Passes the state and provider checks, so a row using it reaches the later checks on confirmation
// and path.
const Metadata kEvictable{{"cloudState", "fullySynced"}, {"cloudStateSource", "provider-api-cache"},
                          {"evictionSupported", "true"}};

// Some rows would fail more than one check, and their message shows which comes first. The
// notCloudFile row has no cloud state either, yet it is refused for its kind. /usr/bin/env also
// lies outside the home, yet it is refused as system-critical.
TEST_F(CloudFileActionsTest, EvictionChecksInOrder) {
    const std::string filmPath = "~/Library/CloudStorage/Dropbox/film.mov";
    // Metadata values are matched exactly: FullySynced does not count as synced, and False does
    // not count as a denial. A denial is also ignored when no cloudStateSource goes with it. A dry
    // run needs no confirmation, but the checks on state and path still apply to it.
    const std::vector<CloudActionCase> cases{
        {"notCloudFile", filmPath, {}, true, false, Status::skipped, "Only cloud file candidates can be evicted.",
         CandidateKind::largeFile},
        {"cloudOnly", filmPath, {{"cloudState", "cloudOnly"}}, true, true, Status::skipped,
         "Corvane only evicts local copies when cloud state proves an original remains in the provider."},
        {"localOnly", filmPath, {{"cloudState", "localOnly"}}, true, true, Status::skipped,
         "Corvane only evicts local copies when cloud state proves an original remains in the provider."},
        {"noState", filmPath, {}, true, true, Status::skipped,
         "Corvane only evicts local copies when cloud state proves an original remains in the provider."},
        {"misspeltState", filmPath, {{"cloudState", "FullySynced"}}, true, true, Status::skipped,
         "Corvane only evicts local copies when cloud state proves an original remains in the provider."},
        {"providerDenies", filmPath, {{"cloudState", "locallyCached"}, {"cloudStateSource", "x"}, {"evictionSupported", "false"}},
         true, true, Status::skipped, "This provider does not expose a supported local eviction action for this item."},
        {"denialWithoutSource", filmPath, {{"cloudState", "locallyCached"}, {"evictionSupported", "false"}}, true, false,
         Status::completed, "DRY"},
        {"denialCapitalized", filmPath, {{"cloudState", "locallyCached"}, {"cloudStateSource", "x"}, {"evictionSupported", "False"}},
         true, false, Status::completed, "DRY"},
        {"unconfirmed", filmPath, kEvictable, false, false, Status::skipped, "Cloud eviction requires explicit confirmation."},
        {"noPath", std::nullopt, kEvictable, false, true, Status::skipped, "Cloud eviction requires a file path."},
        {"home", "~", kEvictable, false, true, Status::skipped,
         "Cloud eviction will not touch filesystem, volume, users, or home-directory roots."},
        {"users", "/Users", kEvictable, false, true, Status::skipped,
         "Cloud eviction will not touch filesystem, volume, users, or home-directory roots."},
        {"systemCritical", "/usr/bin/env", kEvictable, false, true, Status::skipped,
         "Cloud eviction will not touch system-critical paths."},
        // /etc is a system root here.
        {"linkedToEtc", "~/Library/CloudStorage/Etc/hosts", kEvictable, false, true, Status::skipped,
         "Cloud eviction will not touch system-critical paths."},
        {"linkedToUsrBin", "~/Library/CloudStorage/Bin/env", kEvictable, false, true, Status::skipped,
         "Cloud eviction will not touch system-critical paths."},
        {"outsideHome", "OUTSIDE", kEvictable, false, true, Status::skipped,
         "Cloud eviction only supports local provider items inside the current home directory."},
        {"relative", "Library/CloudStorage/Dropbox/film.mov", kEvictable, false, true, Status::skipped,
         "Cloud eviction only supports local provider items inside the current home directory."},
        {"linkedOutside", "~/Library/CloudStorage/Away/away.mov", kEvictable, false, true, Status::skipped,
         "Cloud eviction only supports local provider items inside the current home directory."},
        // A dry run never opens the item: the guards alone must see where the folder leads.
        {"linkedOutsideDryRun", "~/Library/CloudStorage/Away/away.mov", kEvictable, true, false, Status::skipped,
         "Cloud eviction only supports local provider items inside the current home directory."},
        {"itemIsLink", "~/Library/CloudStorage/Dropbox/link.mov", kEvictable, false, true, Status::skipped,
         "Cloud eviction does not operate on symbolic links."},
        // The guards pass (it resolves inside the home), the action does not follow the link.
        {"throughInnerLink", "~/Inner/film.mov", kEvictable, false, true, Status::skipped,
         "Cloud eviction does not operate on symbolic links."},
        {"dryRun", filmPath, kEvictable, true, false, Status::completed, "DRY"},
        {"evicted", filmPath, kEvictable, false, true, Status::completed,
         "Evicted local cloud copy while preserving the cloud original."},
    };
    // Contains the expanded path of the film although the rows give it with a tilde.
    const std::string dry = "Dry run: would evict the local copy at " + film.string() + " while keeping the cloud original.";
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // A new recorder for each row keeps an earlier eviction from showing up in a later row's
        // list.
        RecordingCloudItemEvictor evictor;
        const CloudEvictionService service(home.path(), evictor);
        auto path = test.path;
        // An optional without a value compares unequal to the text, so the noPath row passes
        // through unchanged. The real path has to be filled in here because the temporary folder
        // is known only at run time.
        if (path == "OUTSIDE") path = (outside / "away.mov").string();
        const auto candidate = cloudCandidate(path, test.metadata, test.kind);

        const auto result = service.evictLocalCopy(candidate, test.dryRun, test.confirmed);

        EXPECT_EQ(result.status, test.status);
        EXPECT_EQ(result.message, test.message == "DRY" ? dry : test.message);
        // The result carries the candidate as it was passed in, with its path still unexpanded.
        EXPECT_EQ(result.candidate, candidate);
        const bool evicted = test.name == "evicted";
        // The row is recognised by its name, so renaming it means changing this condition as well.
        // All other rows, dry runs included, must leave the evictor uncalled.
        EXPECT_EQ(evictor.evictedItems(), evicted ? std::vector<fs::path>{film} : std::vector<fs::path>{});
    }
    // Holds even after the evicted row, because the recording evictor notes the path and leaves
    // the file alone. The rows depend on that, since they share one film.
    EXPECT_TRUE(fs::exists(film));
}

// Linux has no eviction: a candidate that passes every check fails plainly, dry run included.
TEST_F(CloudFileActionsTest, EvictionIsNeverReportedDoneWhereUnavailable) {
    // No evictor is passed, so the service falls back on its own default, which is what this test
    // is about.
    const CloudEvictionService service(home.path());
    const auto candidate = cloudCandidate("~/Library/CloudStorage/Dropbox/film.mov", kEvictable);
    // Confirmation is given in both rounds, so the real run is not stopped by the confirmation
    // check before it can find eviction unavailable.
    for (const bool dryRun : {true, false}) {
        const auto result = service.evictLocalCopy(candidate, dryRun, true);
        EXPECT_EQ(result.status, Status::failed);
        EXPECT_EQ(result.message, "Evicting local copies of cloud files is not available on this system.");
    }
    // A refusal still comes first.
    EXPECT_EQ(service.evictLocalCopy(cloudCandidate("~", kEvictable), false, true).status, Status::skipped);
    EXPECT_TRUE(fs::exists(film));

    // An unconfirmed dry run fails in the same way, which shows that the dry run does not promise
    // an eviction that could not happen. The result must also survive the trip to JSON and back.
    const auto json = Json(service.evictLocalCopy(candidate, true, false));
    EXPECT_EQ(json.at("status"), "failed");
    EXPECT_EQ(json.get<CloudEvictionResult>(), service.evictLocalCopy(candidate, true, false));
}

// Deletion accepts more states than eviction does: cloudOnly and localOnly items pass here. A
// state that is missing or misspelt is treated as unknown and refused.
TEST_F(CloudFileActionsTest, DeletionChecksInOrder) {
    const std::string filmPath = "~/Library/CloudStorage/Dropbox/film.mov";
    // Says nothing about provider trash, so a dry run with it ends in the sentence that no such
    // support was advertised.
    const Metadata synced{{"cloudState", "fullySynced"}};
    const std::string notAdvertised = "This provider did not advertise trash/recently deleted support.";
    // The closing note depends on providerTrashSupported, which must be exactly "true" to give the
    // recovery sentence. TRUE gives the other one.
    const auto dryFor = [](const fs::path& item, const std::string& note) {
        return "Dry run: would delete " + item.string() +
               " from the local sync root and provider state after confirmation. " + note;
    };
    // The two rows for gone.mov differ only in their flags: the dry run completes because it does
    // not require the file to exist, while the confirmed run is skipped and points to a provider
    // connector. In trashCapitalized both flags are set and the dry run wins. The DryRun rows with
    // links show that the path guards run before the dry-run answer.
    const std::vector<CloudActionCase> cases{
        {"notCloudFile", filmPath, synced, true, true, Status::skipped,
         "Only cloud file candidates can be deleted through the cloud deletion workflow.", CandidateKind::duplicateFile},
        {"unknown", filmPath, {{"cloudState", "unknown"}}, true, true, Status::skipped,
         "Corvane never deletes cloud items with unknown sync state."},
        {"noState", filmPath, {}, true, true, Status::skipped, "Corvane never deletes cloud items with unknown sync state."},
        {"misspelt", filmPath, {{"cloudState", "synced"}}, true, true, Status::skipped,
         "Corvane never deletes cloud items with unknown sync state."},
        {"unconfirmed", filmPath, synced, false, false, Status::skipped, "Cloud deletion requires explicit destructive confirmation."},
        {"noPath", std::nullopt, synced, false, true, Status::skipped,
         "Cloud deletion requires a local provider path or a provider API item reference."},
        {"home", "~", synced, false, true, Status::skipped,
         "Cloud deletion will not touch filesystem, volume, users, or home-directory roots."},
        {"volumes", "/Volumes", synced, false, true, Status::skipped,
         "Cloud deletion will not touch filesystem, volume, users, or home-directory roots."},
        {"linkedToEtc", "~/Library/CloudStorage/Etc/hosts", synced, false, true, Status::skipped,
         "Cloud deletion will not touch system-critical paths."},
        {"linkedToUsrBin", "~/Library/CloudStorage/Bin/env", synced, false, true, Status::skipped,
         "Cloud deletion will not touch system-critical paths."},
        {"outsideHome", "OUTSIDE", synced, false, true, Status::skipped,
         "Cloud deletion only supports local provider items inside the current home directory."},
        {"relative", "film.mov", synced, false, true, Status::skipped,
         "Cloud deletion only supports local provider items inside the current home directory."},
        {"linkedOutside", "~/Library/CloudStorage/Away/away.mov", synced, false, true, Status::skipped,
         "Cloud deletion only supports local provider items inside the current home directory."},
        {"linkedOutsideDryRun", "~/Library/CloudStorage/Away/away.mov", synced, true, false, Status::skipped,
         "Cloud deletion only supports local provider items inside the current home directory."},
        {"linkedToEtcDryRun", "~/Library/CloudStorage/Etc/hosts", synced, true, false, Status::skipped,
         "Cloud deletion will not touch system-critical paths."},
        {"itemIsLink", "~/Library/CloudStorage/Dropbox/link.mov", synced, false, true, Status::skipped,
         "Cloud deletion does not operate on symbolic links."},
        {"throughInnerLink", "~/Inner/film.mov", synced, false, true, Status::skipped,
         "Cloud deletion does not operate on symbolic links."},
        {"cloudOnlyDryRun", filmPath, {{"cloudState", "cloudOnly"}, {"providerTrashSupported", "true"}}, true, false,
         Status::completed,
         dryFor(film, "Provider trash or recently deleted recovery is expected where the provider supports it.")},
        {"trashCapitalized", filmPath, {{"cloudState", "localOnly"}, {"providerTrashSupported", "TRUE"}}, true, true,
         Status::completed, dryFor(film, notAdvertised)},
        {"vanished", "~/Library/CloudStorage/Dropbox/gone.mov", synced, false, true, Status::skipped,
         "Provider-only cloud deletion needs a configured provider API connector before execution."},
        {"vanishedDryRun", "~/Library/CloudStorage/Dropbox/gone.mov", synced, true, false, Status::completed,
         dryFor(home / "Library/CloudStorage/Dropbox/gone.mov", notAdvertised)},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // The test keeps its own shared pointer so that it can inspect the recorder after the
        // service has used it.
        auto trash = std::make_shared<RecordingTrash>();
        const CloudDeletionService service(home.path(), trash);
        auto path = test.path;
        if (path == "OUTSIDE") path = (outside / "away.mov").string();
        const auto candidate = cloudCandidate(path, test.metadata, test.kind);

        const auto result = service.deleteFromCloudAndLocal(candidate, test.dryRun, test.confirmed);

        EXPECT_EQ(result.status, test.status);
        EXPECT_EQ(result.message, test.message);
        EXPECT_EQ(result.candidate, candidate);
        // Can be asserted for the whole table because each row is either refused or a dry run. A
        // row that really deletes would not fit here and has its own test.
        EXPECT_TRUE(trash->movedItems().empty());
    }
    EXPECT_TRUE(fs::exists(film));
    // This file is the target behind the Away link, so its survival shows that nothing was removed
    // through the link.
    EXPECT_TRUE(fs::exists(outside / "away.mov"));
}

TEST_F(CloudFileActionsTest, ConfirmedDeletionMovesTheItemToTheHomeTrash) {
    // The trash is rooted in the temporary home, with a data folder below it and a
    // default-constructed environment. The assertions can then look for the film at a known place
    // under that folder.
    const CloudDeletionService service(home.path(),
                                       std::make_shared<Trash>(home.path(), home / ".local/share", Trash::Environment()));
    const auto candidate = cloudCandidate("~/Library/CloudStorage/Dropbox/film.mov", {{"cloudState", "fullySynced"}});

    const auto result = service.deleteFromCloudAndLocal(candidate, false, true);

    EXPECT_EQ(result.status, Status::completed);
    EXPECT_EQ(result.message,
              "Moved cloud item to Trash. The provider client is expected to sync deletion according to its recovery policy.");
    // Together with the next two checks this shows a move and not a copy: the film leaves its
    // folder, its content entry appears under files and a matching .trashinfo entry appears under
    // info.
    EXPECT_FALSE(fs::exists(film));
    EXPECT_TRUE(fs::exists(home / ".local/share/Trash/files/film.mov"));
    EXPECT_TRUE(fs::exists(home / ".local/share/Trash/info/film.mov.trashinfo"));
    const Json json = result;
    EXPECT_EQ(json.at("message"), result.message);
    EXPECT_EQ(json.get<CloudDeletionResult>(), result);
}

TEST_F(CloudFileActionsTest, TrashFailureIsReportedWithTheTrashSentence) {
    auto trash = std::make_shared<RecordingTrash>();
    // The failure is registered for the full path, so it takes effect only if the service hands
    // the trash the expanded path and not the tilde form.
    trash->failFor(film, "no Trash folder can take it.");
    const CloudDeletionService service(home.path(), trash);

    const auto result = service.deleteFromCloudAndLocal(
        cloudCandidate("~/Library/CloudStorage/Dropbox/film.mov", {{"cloudState", "locallyCached"}}), false, true);

    EXPECT_EQ(result.status, Status::failed);
    // The expected text is built from TrashError itself, so the test requires the service to pass
    // that sentence on unchanged, without pinning its wording here.
    EXPECT_EQ(result.message, TrashError(film, "no Trash folder can take it.").what());
    // A failed move must leave the item where it was, with no fallback to direct removal.
    EXPECT_TRUE(fs::exists(film));
}

} // namespace
} // namespace corvane
