// Values the screens still to come bind to: the tools screen's search, the update install sheet's
// request and message, and the similar-image compare sheet from opening to its confirmation or
// cancellation.

#include <QtGui/QImage>

#include <gtest/gtest.h>

#include "CorvaneCore/Apps/AppUpdateInstaller.hpp"
#include "CorvaneCore/Foundation/Base64.hpp"
#include "CorvaneCore/Safety/P256Keys.hpp"
#include "ViewModelOperationsFixture.hpp"

namespace corvane::app {
namespace {

using PublishedValuesTest = vmtest::OperationsFixture;

// Fills in what the published value is checked for, plus the current version. The destination and
// the new version form its id, here "/Applications/Example.app#2.1". No package is described, as
// the tests never go as far as installing.
AppUpdateInstallRequest publishedUpdateRequest() {
    AppUpdateInstallRequest request;
    request.appName = "Example";
    request.currentVersion = "2.0";
    request.manifest.payload.version = "2.1";
    request.destinationAppURL = "/Applications/Example.app";
    return request;
}

TEST_F(PublishedValuesTest, TheUpdateRequestIsKeptOnlyWithAnInstallerAndClearedWhenTheSheetCloses) {
    const struct {
        const char* label;
        bool trustedKey;
        bool kept;
        const char* message;
    } cases[] = {
        {"with an installer", true, true, ""},
        {"without one", false, false, "Updates cannot be installed: no trusted update key is configured."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts without a key, so the second one does not inherit the key set by the
        // first.
        environment.erase("CORVANE_UPDATE_TRUSTED_PUBLIC_KEY");
        if (c.trustedKey) {
            environment["CORVANE_UPDATE_TRUSTED_PUBLIC_KEY"] =
                encodeBase64(P256PrivateKey::generate().publicKey().rawRepresentation());
        }
        // Made after the environment is ready, because the key decides whether this model has an
        // installer.
        auto model = makeModel();
        EXPECT_EQ(model->hasAppUpdateInstaller(), c.trustedKey);
        EXPECT_FALSE(model->hasPendingAppUpdateInstall());
        EXPECT_TRUE(model->pendingAppUpdateInstallValue().isEmpty());

        // Without an installer the request is dropped and the message says why; with one it is
        // kept and the message stays empty.
        model->setPendingAppUpdateInstall(publishedUpdateRequest());
        EXPECT_EQ(model->hasPendingAppUpdateInstall(), c.kept);
        EXPECT_EQ(model->appUpdateInstallMessage(), c.message);
        if (c.kept) {
            const QVariantMap value = model->pendingAppUpdateInstallValue();
            EXPECT_EQ(value.value("id").toString(), "/Applications/Example.app#2.1");
            EXPECT_EQ(value.value("appName").toString(), "Example");
            EXPECT_EQ(value.value("newVersion").toString(), "2.1");
        }
        // Also called in the case where nothing was kept, so closing must be harmless when there
        // is no request.
        model->dismissAppUpdateInstall();
        EXPECT_FALSE(model->hasPendingAppUpdateInstall());
    }
}

TEST_F(PublishedValuesTest, TheToolQueryAndTheUpdateMessageAreSetThroughTheirPropertiesAndShortcutsEmptyTheQuery) {
    auto model = makeModel();
    // Properties are reached by name here, as a QML binding reaches them. setProperty() returns
    // false for a name the class does not declare, so a renamed property fails the test.
    EXPECT_EQ(model->property("selectedToolQuery").toString(), "");
    EXPECT_TRUE(model->setProperty("selectedToolQuery", QStringLiteral("leftovers")));
    EXPECT_EQ(model->selectedToolQuery(), "leftovers");
    EXPECT_TRUE(model->setProperty("appUpdateInstallMessage", QStringLiteral("Checking the update.")));
    EXPECT_EQ(model->appUpdateInstallMessage(), "Checking the update.");

    // The query still holds "leftovers" at this point, so the empty value afterwards is the
    // shortcut's doing.
    model->openModuleShortcut(QStringLiteral("apps"));
    EXPECT_EQ(model->selectedModule(), CorvaneModule::apps);
    EXPECT_EQ(model->selectedToolQuery(), "");
    // An unknown module changes nothing.
    model->setSelectedToolQuery(QStringLiteral("cache"));
    model->openModuleShortcut(QStringLiteral("nowhere"));
    EXPECT_EQ(model->selectedModule(), CorvaneModule::apps);
    EXPECT_EQ(model->selectedToolQuery(), "cache");
}

TEST_F(PublishedValuesTest, TheCompareSheetOpensThenConfirmsIntoTheBatchAlertOrCancels) {
    std::vector<ScanCandidate> images;
    for (const char* name : {"a.png", "b.png"}) {
        const auto file = home.path() / "Pictures" / name;
        std::filesystem::create_directories(file.parent_path());
        // Real image files are needed, since the sheet opens only for images that can be read from
        // disk. Two shades of red keep the pair different in content.
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(name[0] == 'a' ? Qt::red : Qt::darkRed);
        ASSERT_TRUE(image.save(QString::fromStdString(file.string()), "PNG"));
        ScanCandidate candidate;
        candidate.module = CorvaneModule::files;
        candidate.kind = CandidateKind::similarImage;
        candidate.displayName = name;
        // Written from "~", while the file itself lies under the temporary home; the two have to
        // resolve to the same place for the image to be found.
        candidate.path = std::string("~/Pictures/") + name;
        candidate.sizeBytes = static_cast<std::int64_t>(std::filesystem::file_size(file));
        candidate.safety = SafetyClassification::reviewRecommended;
        candidate.behavior = RemovalBehavior::moveToTrash;
        candidate.metadata["perceptualHash"] = "ff00";
        images.push_back(candidate);
    }
    // Opening is asynchronous: the preparing flag is up as soon as the call returns, and the sheet
    // arrives later with a workflow signal. The lambda returns a value, so it uses EXPECT, as
    // ASSERT works only in functions returning void, and leaves the result for the caller to
    // assert.
    const auto open = [&](CorvaneViewModel& model) {
        model.openSimilarImageCompare(images);
        EXPECT_TRUE(model.isPreparingSimilarImageCompare());
        return waitFor(model, &CorvaneViewModel::workflowChanged,
                       [&] { return model.pendingSimilarImageCompare() != nullptr; });
    };

    auto model = makeModel();
    ASSERT_TRUE(open(*model));
    EXPECT_FALSE(model->isPreparingSimilarImageCompare());
    const auto compare = model->pendingSimilarImageCompare();
    // No image is picked by hand here. Of the two, the plan removes one and keeps the other, which
    // is why the batch request below holds a single candidate.
    const auto plan = compare->confirmDeletion(FileRemovalAction::moveToTrash);
    ASSERT_TRUE(plan);
    // Deletes nothing by itself: it closes the sheet and raises a batch request that still has to
    // be confirmed, with permanent deletion not offered.
    model->confirmSimilarImageCompareRemoval(*plan, *compare);
    EXPECT_EQ(model->pendingSimilarImageCompare(), nullptr);
    ASSERT_TRUE(model->pendingBatchActionRequest());
    EXPECT_EQ(model->pendingBatchActionRequest()->scopeName, "Similar images");
    EXPECT_EQ(model->pendingBatchActionRequest()->candidates.size(), 1u);
    EXPECT_FALSE(model->pendingBatchActionRequest()->allowsPermanentDelete);

    // Opens again with the same images, which works because the confirmation above left both files
    // on disk.
    ASSERT_TRUE(open(*model));
    model->cancelSimilarImageCompare();
    EXPECT_EQ(model->pendingSimilarImageCompare(), nullptr);
    EXPECT_EQ(model->similarImageCompareMessage(), "");

    // Files gone from disk: nothing to compare, and the sheet stays closed.
    for (const char* name : {"a.png", "b.png"}) std::filesystem::remove(home.path() / "Pictures" / name);
    // Called directly and not through the helper, which would wait for a sheet that never comes.
    // The message is already set when the call returns.
    model->openSimilarImageCompare(images);
    EXPECT_EQ(model->pendingSimilarImageCompare(), nullptr);
    EXPECT_EQ(model->similarImageCompareMessage(),
              "Those image files are no longer readable on disk, so there is nothing to compare.");
}

} // namespace
} // namespace corvane::app
