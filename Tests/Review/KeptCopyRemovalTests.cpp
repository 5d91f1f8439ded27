// A copy goes only while the copy kept in its place stays: exact duplicates found by a real Files
// scan and images discarded in the similar-image compare, each removed through the executor after
// something happened on disk since the scan (or the comparison).

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "CorvaneCore/Actions/ActionExecutor.hpp"
#include "CorvaneCore/Files/FileScanner.hpp"
#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Foundation/CorvaneSettings.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Review/SimilarImageReviewModel.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using Status = ActionExecutionStatus;

constexpr const char* kPdf = "the same pdf, byte for byte";

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Moves the file's modification time on by a second, as an edit would (an edit within the same
// clock tick as the scan would keep it).
void touchLater(const fs::path& path) { fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(1)); }

struct KeptCopyHome {
    testing::TempDir temp;
    fs::path home = fs::canonical(temp.mkdir("home"));
    fs::path kept = home / "Documents/a.pdf";
    fs::path copy = home / "Downloads/a.pdf";
    CorvanePaths paths{home};

    KeptCopyHome() {
        write(kept, kPdf);
        write(copy, kPdf);
    }

    ActionExecutor executor() const {
        return ActionExecutor(paths.quarantineDirectory(), home, std::nullopt,
                              QuarantineStore(paths.defaultQuarantineCatalogURL(), home));
    }

    // The one duplicate finding of a scan of Documents and Downloads: the Downloads copy, whose
    // kept copy is the one in Documents.
    ScanCandidate scannedDuplicate() const {
        ScanContext context;
        context.homeDirectory = home;
        context.systemRoot = home / "system-root";
        context.maximumTraversalDepth = 12;
        const auto scope = FileScanScope::selectedFolders({home / "Documents", home / "Downloads"});
        const auto result = FileScanner().scan(context, scope, CorvaneSettings{}, FileScanOptions::comprehensive());
        std::vector<ScanCandidate> duplicates;
        for (const auto& candidate : result.candidates) {
            if (candidate.kind == CandidateKind::duplicateFile) duplicates.push_back(candidate);
        }
        EXPECT_EQ(duplicates.size(), 1u);
        EXPECT_EQ(duplicates.at(0).path, "~/Downloads/a.pdf");
        EXPECT_EQ(duplicates.at(0).metadata.at("recommendedKeepPath"), "~/Documents/a.pdf");
        return duplicates.at(0);
    }

    ActionExecutionResult remove(const ScanCandidate& candidate) const {
        const auto executor = this->executor();
        const auto token = executor.issueConfirmationToken(candidate, 300, std::chrono::system_clock::now());
        return executor.execute(candidate, token, true, false);
    }
};

TEST(KeptCopyRemoval, AnExactDuplicateGoesOnlyWhileItAndItsKeptCopyAreAsTheScanSawThem) {
    const std::string gone =
        "Skipped because the copy kept from this group, ~/Documents/a.pdf, is no longer there, so this file may be the "
        "last copy. Scan again to review it.";
    const struct Case {
        const char* name;
        std::function<void(KeptCopyHome&, ScanCandidate&)> meanwhile;
        Status status;
        std::string message;
    } cases[] = {
        {"nothing changed", [](KeptCopyHome&, ScanCandidate&) {}, Status::completed, ""},
        {"the kept copy was moved away",
         [](KeptCopyHome& h, ScanCandidate&) { fs::rename(h.kept, h.home / "a.pdf"); }, Status::skipped, gone},
        {"the kept copy is a symbolic link to an identical file now",
         [](KeptCopyHome& h, ScanCandidate&) {
             fs::rename(h.kept, h.home / "a.pdf");
             fs::create_symlink(h.home / "a.pdf", h.kept);
         },
         Status::skipped, gone},
        {"the kept copy holds other bytes of the same size",
         [](KeptCopyHome& h, ScanCandidate&) { write(h.kept, "THE same pdf, byte for byte"); }, Status::skipped,
         "Skipped because the copy kept from this group, ~/Documents/a.pdf, no longer holds the same content as this "
         "file."},
        {"the kept copy has another size",
         [](KeptCopyHome& h, ScanCandidate&) { write(h.kept, "shorter"); }, Status::skipped,
         "Skipped because the copy kept from this group, ~/Documents/a.pdf, no longer has this file's size, so it is "
         "not a copy of it any more."},
        {"the kept copy is another name of this very file",
         [](KeptCopyHome& h, ScanCandidate&) {
             fs::remove(h.kept);
             fs::create_hard_link(h.copy, h.kept);
         },
         Status::completed, ""},
        {"this copy was edited in place, keeping its size",
         [](KeptCopyHome& h, ScanCandidate&) {
             write(h.copy, "the same PDF, byte for byte");
             touchLater(h.copy);
         },
         Status::skipped,
         "Skipped because the file was modified after the scan, so it may no longer be a copy. Scan again to review it."},
        {"this copy grew", [](KeptCopyHome& h, ScanCandidate&) { std::ofstream(h.copy, std::ios::app) << " and more"; },
         Status::skipped,
         "Skipped because the file's size changed after the scan, so it may no longer be a copy. Scan again to review "
         "it."},
        {"the finding names no kept copy",
         [](KeptCopyHome&, ScanCandidate& candidate) { candidate.metadata.erase("recommendedKeepPath"); }, Status::skipped,
         "Skipped because the scan recorded no kept copy for this duplicate, so removing it could remove the last copy."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KeptCopyHome h;
        auto candidate = h.scannedDuplicate();
        c.meanwhile(h, candidate);
        const std::string before = contents(h.copy);
        const auto result = h.remove(candidate);
        EXPECT_EQ(result.status, c.status) << result.message;
        if (c.status == Status::completed) {
            EXPECT_EQ(result.message, "Moved to Trash.");
            EXPECT_FALSE(fs::exists(h.copy));
            EXPECT_EQ(contents(h.kept), kPdf);
        } else {
            EXPECT_EQ(result.message, c.message);
            EXPECT_EQ(contents(h.copy), before);
            EXPECT_FALSE(fs::exists(h.home / ".local/share/Trash/files/a.pdf"));
        }
    }
}

// Every operation that takes the copy away asks first: the Trash, permanent removal, quarantine.
TEST(KeptCopyRemoval, EveryRemovingBehaviourChecksTheKeptCopy) {
    for (const auto behavior : {RemovalBehavior::moveToTrash, RemovalBehavior::removePermanently, RemovalBehavior::quarantine}) {
        SCOPED_TRACE(toString(behavior));
        KeptCopyHome h;
        auto candidate = h.scannedDuplicate();
        candidate.behavior = behavior;
        fs::remove(h.kept);
        const auto result = h.remove(candidate);
        EXPECT_EQ(result.status, Status::skipped);
        EXPECT_EQ(result.message.substr(0, 47), "Skipped because the copy kept from this group, ");
        EXPECT_EQ(contents(h.copy), kPdf);
        EXPECT_FALSE(fs::exists(h.paths.quarantineDirectory()));
    }
}

// An image discarded in the compare sheet goes only while the image kept there is the file the
// comparison showed.
TEST(KeptCopyRemoval, ADiscardedSimilarImageGoesOnlyWhileTheKeptImageIsUnchanged) {
    const struct Case {
        const char* name;
        std::function<void(const fs::path& kept)> meanwhile;
        Status status;
        std::string message;  // with <kept> for the kept image's path
    } cases[] = {
        {"nothing changed", [](const fs::path&) {}, Status::completed, "Moved to Trash."},
        {"the kept image was removed", [](const fs::path& kept) { fs::remove(kept); }, Status::skipped,
         "Skipped because the image kept in its place, <kept>, is no longer there, so this may be the last copy of the "
         "picture."},
        {"the kept image was edited",
         [](const fs::path& kept) {
             std::ofstream(kept, std::ios::app) << "edited";
             touchLater(kept);
         },
         Status::skipped, "Skipped because the image kept in its place, <kept>, was changed after the comparison."},
        {"another file took the kept image's name",
         [](const fs::path& kept) {
             write(kept.string() + ".new", "another picture");
             fs::rename(kept.string() + ".new", kept);
         },
         Status::skipped,
         "Skipped because the image kept in its place, <kept>, is now another file than the one kept in the comparison."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KeptCopyHome h;
        const fs::path kept = h.home / "Pictures/k.jpg";
        const fs::path discarded = h.home / "Pictures/d.jpg";
        write(kept, "kept picture bytes");
        write(discarded, "discarded picture bytes");
        SimilarImageGroup group;
        group.perceptualHash = 0x1f;
        for (const auto& path : {kept, discarded}) group.files.push_back(*FileSystemUtilities::metadata(path));
        const auto model = SimilarImageReviewModel::create(group, SimilarImageKeepRecommendation{kept.string(), {"kept"}, 1, {}},
                                                           {}, std::make_shared<ManualCompareScheduler>());
        const auto plan = model->confirmDeletion(FileRemovalAction::moveToTrash);
        ASSERT_TRUE(plan);
        const auto candidates = model->removalCandidates(*plan);
        ASSERT_EQ(candidates.size(), 1u);
        c.meanwhile(kept);
        const auto result = h.remove(candidates[0]);
        EXPECT_EQ(result.status, c.status);
        std::string message = c.message;
        if (const auto at = message.find("<kept>"); at != std::string::npos) message.replace(at, 6, kept.string());
        EXPECT_EQ(result.message, message);
        EXPECT_EQ(fs::exists(discarded), c.status != Status::completed);
    }
}

} // namespace
} // namespace corvane
