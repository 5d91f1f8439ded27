// Guard's quarantine list: its presenter's rows and confirmation, and the view model's restore
// through the catalogue's own checks on a temporary home.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "CorvaneApp/ModuleScreen/Panels/GuardQuarantinePresenter.hpp"
#include "CorvaneApp/ModuleScreen/Panels/ModulePanelPublisher.hpp"
#include "CorvaneCore/Protection/MalwareFinding.hpp"
#include "ViewModelOperationsFixture.hpp"

namespace corvane::app {
namespace {

namespace fs = std::filesystem;

// Builds a record with a fixed date, so formatted dates are the same on each run. The id is the
// one the record is created with, and the quarantine path is derived from it. That path is only
// text here; a test that needs a real file must replace it.
QuarantineRecord quarantined(std::string name, std::string original, std::optional<std::string> signature) {
    QuarantineRecord record;
    record.date = dateFromUnixSeconds(1'798'000'000);
    record.displayName = std::move(name);
    record.originalPath = std::move(original);
    record.quarantinePath = "/home/me/.local/share/Corvane/Quarantine/" + record.id;
    record.signatureID = std::move(signature);
    return record;
}

TEST(GuardQuarantinePresenter, ListsNamePlaceDateAndSignatureAndAsksBeforeRestoring) {
    const LocaleFormatters formatters("en_US", {"en_US", "UTC"});
    GuardQuarantineInput input;
    input.homeDirectory = "/home/me";
    input.formatters = &formatters;

    // The input has no record list at this point, which must present as an empty panel and not as
    // an error.
    const auto empty = GuardQuarantinePresenter::present(input);
    EXPECT_TRUE(empty.isEmpty);
    EXPECT_EQ(empty.trailing, "0 items");
    EXPECT_FALSE(empty.confirmation.isPresented);

    auto withClass = quarantined("evil.sh", "/home/me/Downloads/evil.sh", "SIG-0042");
    withClass.threatClass = "trojan";
    // The three records cover the ways a place and a signature are written. A path under the home
    // folder is shortened to ~/Downloads/evil.sh, one already written as ~/odd is kept, and
    // /opt/tool lies outside the home and stays whole. A missing signature and an empty one must
    // give the same text.
    const std::vector<QuarantineRecord> records{withClass, quarantined("odd", "~/odd", std::nullopt),
                                                quarantined("tool", "/opt/tool", std::string())};
    // The input holds a pointer, so the vector has to outlive each later call of present that uses
    // this input.
    input.records = &records;
    const auto p = GuardQuarantinePresenter::present(input);
    EXPECT_FALSE(p.isEmpty);
    EXPECT_EQ(p.trailing, "3 items");
    ASSERT_EQ(p.rows.size(), 3u);
    struct Expected {
        const char* name;
        const char* place;
        const char* signature;
    };
    const Expected expected[] = {{"evil.sh", "~/Downloads/evil.sh", "Signature SIG-0042 (trojan)"},
                                 {"odd", "~/odd", "No signature recorded"},
                                 {"tool", "/opt/tool", "No signature recorded"}};
    // The count asserted above keeps the index within both the expected table and the records,
    // which are in the same order as the rows.
    for (std::size_t i = 0; i < p.rows.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(p.rows[i].id, records[i].id);
        EXPECT_EQ(p.rows[i].name, expected[i].name);
        EXPECT_EQ(p.rows[i].originalPlace, expected[i].place);
        EXPECT_EQ(p.rows[i].signatureText, expected[i].signature);
        EXPECT_EQ(p.rows[i].dateText, "Quarantined " + formatters.date(records[i].date));
        EXPECT_TRUE(p.rows[i].restoreEnabled);
        // The hairline separates a row from the next one: with three rows, rows 0 and 1 have it
        // and row 2 does not.
        EXPECT_EQ(p.rows[i].showsHairline, i + 1 < p.rows.size());
    }

    // A pending restore and a running action are set together, so one presentation shows both the
    // question and the disabled rows.
    input.pendingRestore = &records[0];
    input.isExecutingActions = true;
    const auto asking = GuardQuarantinePresenter::present(input);
    EXPECT_TRUE(asking.confirmation.isPresented);
    EXPECT_EQ(asking.confirmation.title, "Restore \u201cevil.sh\u201d?");
    EXPECT_NE(asking.confirmation.message.find("back to ~/Downloads/evil.sh."), std::string::npos);
    EXPECT_NE(asking.confirmation.message.find("SIG-0042"), std::string::npos);
    EXPECT_EQ(asking.confirmation.confirmTitle, "Restore");
    for (const auto& row : asking.rows) EXPECT_FALSE(row.restoreEnabled) << "nothing restores while an action runs";
}

// Gives each test a catalogue inside the temporary home of the base fixture. The store is built
// from paths, so paths has to stay declared before it.
struct GuardQuarantineRestore : vmtest::OperationsFixture {
    CorvanePaths paths{home.path()};
    QuarantineStore store{paths.defaultQuarantineCatalogURL(), home.path()};

    // A file quarantined from ~/Downloads/<name>, as the executor leaves it.
    QuarantineRecord quarantine(const std::string& name, const std::string& bytes) {
        // The path set by the shared helper points to a home that does not exist here, so it is
        // replaced by one in the temporary quarantine folder. The bytes are written before the
        // record is appended, so the catalogue lists no item whose file is absent.
        auto record = quarantined(name, "~/Downloads/" + name, "SIG-7");
        record.quarantinePath = (paths.quarantineDirectory() / record.id).string();
        fs::create_directories(paths.quarantineDirectory());
        std::ofstream(record.quarantinePath, std::ios::binary) << bytes;
        store.append(record);
        return record;
    }
    // Waits for the end of a restore, whichever way it ends: "Restored to ..." and "Not restored:
    // ..." both satisfy it, while a message containing "Restoring" counts as still running. A true
    // result therefore does not mean success, and the caller has to check the message.
    bool waitForRestore(CorvaneViewModel& model) {
        return waitFor(model, &CorvaneViewModel::quarantineChanged,
                       [&] { return !model.isExecutingActions() && !model.quarantineMessage().empty() &&
                                    model.quarantineMessage().find("Restoring") == std::string::npos; });
    }
};

// The item is quarantined before the model is made, and the model lists it from the start. The
// first half goes through the panel and cancels; the second half calls the model directly and
// confirms.
TEST_F(GuardQuarantineRestore, RestoreAsksThenPutsTheItemBackByteForByteAndLogsIt) {
    const auto record = quarantine("invoice.pdf.exe", "exact bytes\n");
    auto model = makeModel();
    ASSERT_EQ(model->quarantineRecords().size(), 1u);

    AppScreens screens(*model);
    auto* panel = qobject_cast<ModulePanelPublisher*>(screens.guardQuarantineObject());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->presentation().value("rows").toList().size(), 1);
    // Acting on a row passes the record's id and only raises the question; the file must not move
    // before the confirmation.
    panel->act(QString::fromStdString(record.id));
    ASSERT_TRUE(model->pendingQuarantineRestore());
    EXPECT_TRUE(fs::exists(record.quarantinePath)) << "asking changes nothing";
    model->cancelQuarantineRestore();
    EXPECT_FALSE(model->pendingQuarantineRestore());

    model->requestQuarantineRestore(QString::fromStdString(record.id));
    model->confirmQuarantineRestore();
    ASSERT_TRUE(waitForRestore(*model));
    const fs::path restored = home.path() / "Downloads/invoice.pdf.exe";
    // Read in binary mode, as it was written, so the comparison covers the exact bytes including
    // the final line break.
    std::ifstream in(restored, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "exact bytes\n");
    EXPECT_FALSE(fs::exists(record.quarantinePath));
    // The fixture's own store reads the catalogue again, which shows that the record is gone from
    // the saved list and not just from the model's.
    EXPECT_TRUE(store.load().empty());
    EXPECT_TRUE(model->quarantineRecords().empty());
    EXPECT_EQ(model->quarantineMessage(), "Restored to ~/Downloads/invoice.pdf.exe.");
    ASSERT_FALSE(model->activityEvents().empty());
    // The front event is taken as the latest one, so the restore must be logged ahead of older
    // events.
    EXPECT_EQ(model->activityEvents().front().metadata.at("status"), "restored");
}

TEST_F(GuardQuarantineRestore, AnOccupiedOriginalPlaceKeepsTheItemInQuarantine) {
    const auto record = quarantine("notes.txt", "quarantined");
    // Written after the quarantine and before the restore, as when a user saves a new file under
    // the old name. The restore must neither overwrite it nor lose the quarantined copy, so both
    // files and the record are checked afterwards.
    home.write("Downloads/notes.txt", "the user's new file");
    auto model = makeModel();
    model->requestQuarantineRestore(QString::fromStdString(record.id));
    model->confirmQuarantineRestore();
    ASSERT_TRUE(waitForRestore(*model));
    EXPECT_EQ(model->quarantineMessage(), "Not restored: Something already exists at the item's original location.");
    EXPECT_TRUE(fs::exists(record.quarantinePath));
    EXPECT_EQ(model->quarantineRecords().size(), 1u);
    std::ifstream in(home.path() / "Downloads/notes.txt", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the user's new file");
    EXPECT_EQ(model->activityEvents().front().metadata.at("status"), "failed");
}

// What the user quarantined leaves the report; restoring it brings the finding back, so the
// app's score and counts say what the agent's tray says of the same log.
TEST_F(GuardQuarantineRestore, ARestoredThreatIsAFindingOfTheReportAgain) {
    home.write("Downloads/eicar.com", "marker bytes");
    MalwareSignature signature{"CORVANE.TEST.EICAR", "EICAR test marker", "marker", "antivirus-test-file",
                               MalwareConfidence::confirmed};
    auto guard = std::make_shared<vmtest::OperationsScriptedScanner>();
    // The scripted scanner reports this finding whatever the file holds, so the test depends on no
    // real detection. Its path names the file written above, which the later steps really move.
    guard->set({malwareFinding(signature, "~/Downloads/eicar.com", 4096, "test-db", MalwareScanDepth::quick)});
    moreScanners = [&](VellScanEngine& engine) { engine.guardScanner = guard; };
    auto model = makeModel();
    ASSERT_TRUE(scan(*model));
    // A copy, because the model's report changes when the item is quarantined; the whole value is
    // compared again after the restore.
    const ScanReport scanned = *model->report();
    ASSERT_EQ(scanned.candidates.size(), 1u);
    const auto health = model->health();

    model->requestManualTrash(scanned.candidates.front());
    model->confirmManualTrash(scanned.candidates.front());
    ASSERT_TRUE(waitForActions(*model));
    ASSERT_EQ(model->quarantineRecords().size(), 1u) << model->actionExecutionMessage();
    // Quarantining takes the finding out of the current report without a new scan, and the score
    // rises with it.
    EXPECT_TRUE(model->report()->candidates.empty());
    EXPECT_GT(model->health().score, health.score);

    // The record was made by the action and not by the test, so its id has to be read from the
    // model.
    model->requestQuarantineRestore(QString::fromStdString(model->quarantineRecords().front().id));
    model->confirmQuarantineRestore();
    ASSERT_TRUE(waitForRestore(*model));
    EXPECT_TRUE(fs::exists(home.path() / "Downloads/eicar.com"));
    // Equality of the whole report is stricter than a count: the finding must return with the same
    // contents and nothing else may differ.
    EXPECT_EQ(*model->report(), scanned);
    EXPECT_EQ(model->health().score, health.score);
    EXPECT_EQ(model->health().reasons, health.reasons);
    EXPECT_EQ(model->selectionPlan().selectedCount(), 1u) << "the finding can be quarantined again";
    // The space counted when the item was quarantined has to be taken back, or the total would
    // claim space that the restored file uses again.
    EXPECT_EQ(model->activitySummary().totals.reclaimedSpaceBytes, 0) << "nothing stays freed";
}

} // namespace
} // namespace corvane::app
