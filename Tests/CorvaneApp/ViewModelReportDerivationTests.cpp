// The view model's report derivations: each runs on the scan's worker with the finished report and
// its plan, and its adoption runs on the main thread before the report is announced, in the order
// the derivations were added; an owner that is gone by the end of the scan has its adoption dropped,
// and one gone before the scan starts is not asked at all.

#include <QtCore/QThread>

#include <atomic>
#include <memory>

#include "ViewModelOperationsFixture.hpp"

namespace corvane::app::vmtest {
namespace {

struct ReportDerivationTest : OperationsFixture {};

// What one derivation saw on the worker and when its adoption ran.
struct DerivationRecord {
    std::atomic<int> derivations{0};
    std::atomic<bool> derivedOffMainThread{false};
    std::atomic<std::size_t> candidateCount{0};
    std::atomic<std::size_t> plannedSafeCount{0};
    std::vector<std::string>* adoptions = nullptr;
    // Whether the report was already announced when the adoption ran.
    bool adoptedAfterAnnouncement = false;
};

ReportDerivation recordingDerivation(const std::shared_ptr<DerivationRecord>& record, std::string name,
                                     const bool& announced) {
    return [record, name, &announced](const ScanReport& report, const VellScanSelectionPlan& plan) -> ReportAdoption {
        ++record->derivations;
        record->derivedOffMainThread = QThread::currentThread() != QCoreApplication::instance()->thread();
        record->candidateCount = report.candidates.size();
        record->plannedSafeCount = plan.selectedCandidateKeys.size();
        return [record, name, &announced] {
            record->adoptions->push_back(name);
            record->adoptedAfterAnnouncement = announced;
        };
    };
}

TEST_F(ReportDerivationTest, RunOnTheWorkerAndAreAdoptedBeforeTheReportIsAnnounced) {
    auto model = makeModel();
    bool announced = false;
    QObject::connect(model.get(), &CorvaneViewModel::reportChanged, [&] { announced = true; });
    std::vector<std::string> adoptions;
    QObject first;
    QObject second;
    auto firstRecord = std::make_shared<DerivationRecord>();
    auto secondRecord = std::make_shared<DerivationRecord>();
    firstRecord->adoptions = secondRecord->adoptions = &adoptions;
    model->addReportDerivation(&first, recordingDerivation(firstRecord, "first", announced));
    model->addReportDerivation(&second, recordingDerivation(secondRecord, "second", announced));

    scanner->set({cacheFinding("a.cache"), cacheFinding("b.cache")});
    ASSERT_TRUE(scan(*model));
    EXPECT_EQ(adoptions, (std::vector<std::string>{"first", "second"}));
    for (const auto* record : {firstRecord.get(), secondRecord.get()}) {
        EXPECT_EQ(record->derivations, 1);
        EXPECT_TRUE(record->derivedOffMainThread);
        EXPECT_EQ(record->candidateCount, 2u);
        EXPECT_EQ(record->plannedSafeCount, 2u);
        EXPECT_FALSE(record->adoptedAfterAnnouncement);
    }
    EXPECT_TRUE(announced);
}

TEST_F(ReportDerivationTest, AGoneOwnersAdoptionIsDropped) {
    auto model = makeModel();
    const bool announced = false;
    std::vector<std::string> adoptions;
    auto beforeRecord = std::make_shared<DerivationRecord>();
    auto duringRecord = std::make_shared<DerivationRecord>();
    auto keptRecord = std::make_shared<DerivationRecord>();
    beforeRecord->adoptions = duringRecord->adoptions = keptRecord->adoptions = &adoptions;
    auto goneBefore = std::make_unique<QObject>();
    auto goneDuring = std::make_unique<QObject>();
    QObject kept;
    model->addReportDerivation(goneBefore.get(), recordingDerivation(beforeRecord, "gone before", announced));
    model->addReportDerivation(goneDuring.get(), recordingDerivation(duringRecord, "gone during", announced));
    model->addReportDerivation(&kept, recordingDerivation(keptRecord, "kept", announced));
    goneBefore.reset();

    scanner->set({cacheFinding("a.cache")});
    model->runVellScan();
    ASSERT_TRUE(model->isScanning());
    goneDuring.reset();
    ASSERT_TRUE(waitFor(*model, &CorvaneViewModel::scanFinished, [&] { return !model->isScanning(); }));
    EXPECT_EQ(adoptions, std::vector<std::string>{"kept"});
    EXPECT_EQ(beforeRecord->derivations, 0);

    // The next scan asks only the owner that is still there.
    ASSERT_TRUE(scan(*model));
    EXPECT_EQ(adoptions, (std::vector<std::string>{"kept", "kept"}));
    EXPECT_EQ(duringRecord->derivations, 1); // the scan it was gone during still asked it
}

} // namespace
} // namespace corvane::app::vmtest
