/*
 * Reads battery and disk health on a pool worker and turns the result into a map that QML can bind
 * to. The input struct is the single source for the cards: the constructor and publish() both run
 * it through the presenter and then through the variant builder, so the typed presentation and the
 * map describe the same moment. refresh() publishes once for the loading state and again when the
 * posted result has stored both reports. The worker works on copies of the dependencies and
 * reaches the model only through the relay.
 */
#include "CorvaneApp/SiliconHealthExtras/SiliconHealthExtrasModel.hpp"

#include <QtCore/QString>
#include <QtCore/QThreadPool>

#include <chrono>

#include "CorvaneCore/Monitoring/SysfsBatteryInfoSource.hpp"

namespace corvane::app {
namespace {

// QString::fromStdString reads the bytes as UTF-8, so the presenter has to supply UTF-8 for signs
// such as "°" and "·" to survive.
QString extrasText(const std::string& text) { return QString::fromStdString(text); }

// A pill without text still becomes a map with both keys, so the receiver has to test the text for
// emptiness, not the map for presence.
QVariantMap extrasPill(const SiliconHealthPill& pill) {
    return {{"text", extrasText(pill.text)}, {"tone", extrasText(pill.tone)}};
}

QVariantMap extrasColor(const SiliconHealthColor& color) {
    return {{"group", extrasText(color.group)}, {"name", extrasText(color.name)}};
}

} // namespace

// Builds the set used on a real machine. The finding is taken by value and moved in, so the caller
// keeps no tie to the model's copy.
SiliconHealthExtrasModel::Dependencies
SiliconHealthExtrasModel::systemDependencies(std::optional<ScanCandidate> swapRiskCandidate) {
    Dependencies dependencies;
    dependencies.swapRiskCandidate = std::move(swapRiskCandidate);
    dependencies.batterySource = std::make_shared<SysfsBatteryInfoSource>();
    dependencies.clock = [] { return Date(std::chrono::system_clock::now()); };
    dependencies.layout = HomeLayout::processKind();
    // The collector carries a layout of its own, apart from the one handed to the battery read;
    // both have to be set to the same value or the two reports would be made for different
    // layouts.
    dependencies.collector.layout = dependencies.layout;
    return dependencies;
}

// Fills the presentation and its map at once, without a signal, so a first binding already finds
// the idle form. No read starts here; that takes a call to refresh().
SiliconHealthExtrasModel::SiliconHealthExtrasModel(Dependencies dependencies, QObject* parent)
    : QObject(parent), dependencies_(std::move(dependencies)), relay_(this) {
    // The worker dereferences the source and calls the clock without a check, so a missing one is
    // replaced here, before any refresh can run.
    if (!dependencies_.batterySource) dependencies_.batterySource = std::make_shared<SysfsBatteryInfoSource>();
    if (!dependencies_.clock) dependencies_.clock = [] { return Date(std::chrono::system_clock::now()); };
    // The finding now exists twice: the copy in the input feeds the cards, the one in the
    // dependencies goes to the disk collector. A change to one alone would make them disagree.
    input_.swapRiskCandidate = dependencies_.swapRiskCandidate;
    input_.layout = dependencies_.layout;
    presentation_ = SiliconHealthCardsPresenter::present(input_);
    presentationValue_ = siliconHealthCardsPresentationVariant(presentation_);
}

// A worker may still be running with a copy of the relay and a bare pointer to this model.
// Detaching is the step that cuts that tie, and it has to come before the members are destroyed.
SiliconHealthExtrasModel::~SiliconHealthExtrasModel() { relay_.detach(); }

QString SiliconHealthExtrasModel::stateName() const {
    switch (input_.state) {
    case SiliconHealthExtrasState::idle: return QStringLiteral("idle");
    case SiliconHealthExtrasState::loading: return QStringLiteral("loading");
    case SiliconHealthExtrasState::loaded: return QStringLiteral("loaded");
    }
    // Reached only by a value outside the enum; the switch has no default, so a compiler can warn
    // when a new state lacks a name.
    return {};
}

void SiliconHealthExtrasModel::refresh() {
    if (input_.state == SiliconHealthExtrasState::loading) return;
    // The state changes before the job is queued, so a second call made from a handler of
    // changed() already meets the guard above.
    input_.state = SiliconHealthExtrasState::loading;
    publish();
    QThreadPool* pool = dependencies_.pool ? dependencies_.pool : QThreadPool::globalInstance();
    // Everything the job needs is captured by value, and the shared pointer keeps the battery
    // source alive while it runs. The model pointer is only passed along here; its members must
    // not be touched on the worker.
    pool->start([relay = relay_, collector = dependencies_.collector, candidate = dependencies_.swapRiskCandidate,
                 source = dependencies_.batterySource, clock = dependencies_.clock, layout = dependencies_.layout,
                 model = this] {
        BatteryHealthReport battery = BatteryHealthReport::collect(*source, layout);
        // The clock runs on the worker, after the battery has been read, so a supplied clock must
        // be callable from that thread.
        DiskHealthReport disk = collector.collect(candidate, clock());
        relay.post([model, battery = std::move(battery), disk = std::move(disk)] {
            // Both reports and the state are set before publish(), so no listener sees a new
            // battery report beside an old disk report.
            model->input_.battery = battery;
            model->input_.disk = disk;
            model->input_.state = SiliconHealthExtrasState::loaded;
            model->publish();
            // Emitted after changed(), so a handler of loaded() already reads the finished cards.
            emit model->loaded();
        });
    });
}

// Call this after every change to the input. It rebuilds both forms before it signals, and signals
// even when the result equals the previous one.
void SiliconHealthExtrasModel::publish() {
    presentation_ = SiliconHealthCardsPresenter::present(input_);
    presentationValue_ = siliconHealthCardsPresentationVariant(presentation_);
    emit changed();
}

// The keys are the contract with QML: a renamed key still compiles here but reads as undefined
// there. A new presentation field has to be added by hand.
QVariantMap siliconHealthCardsPresentationVariant(const SiliconHealthCardsPresentation& p) {
    const auto& b = p.battery;
    const auto& d = p.disk;
    const QVariantMap battery{{"title", extrasText(b.title)},
                              {"accessibilityLabel", extrasText(b.accessibilityLabel)},
                              {"accessibilityValue", extrasText(b.accessibilityValue)},
                              {"present", b.present},
                              {"conditionPill", extrasPill(b.conditionPill)},
                              {"capacityCaption", extrasText(b.capacityCaption)},
                              {"capacityValue", extrasText(b.capacityValue)},
                              {"capacityColor", extrasColor(b.capacityColor)},
                              {"capacityDetail", extrasText(b.capacityDetail)},
                              {"temperatureCaption", extrasText(b.temperatureCaption)},
                              {"temperatureValue", extrasText(b.temperatureValue)},
                              {"chargeLine", extrasText(b.chargeLine)},
                              {"cyclesText", extrasText(b.cyclesText)},
                              {"cycleLifeText", extrasText(b.cycleLifeText)},
                              {"cycleBarValue", b.cycleBarValue},
                              {"cycleNote", extrasText(b.cycleNote)},
                              {"firstRecommendation", extrasText(b.firstRecommendation)},
                              {"otherRecommendations", extrasText(b.otherRecommendations)},
                              {"noBatteryTitle", extrasText(b.noBatteryTitle)},
                              {"noBatteryDetail", extrasText(b.noBatteryDetail)}};
    // usageFraction is a share of one while the battery's cycleBarValue is a percentage, so a
    // half-full bar is 0.5 here and 50 there.
    const QVariantMap disk{{"title", extrasText(d.title)},
                           {"accessibilityLabel", extrasText(d.accessibilityLabel)},
                           {"accessibilityValue", extrasText(d.accessibilityValue)},
                           {"hasReport", d.hasReport},
                           {"missingText", extrasText(d.missingText)},
                           {"smartPill", extrasPill(d.smartPill)},
                           {"smartText", extrasText(d.smartText)},
                           {"smartColor", extrasColor(d.smartColor)},
                           {"smartAdvice", extrasText(d.smartAdvice)},
                           {"showsCapacity", d.showsCapacity},
                           {"usedText", extrasText(d.usedText)},
                           {"freeText", extrasText(d.freeText)},
                           {"usageFraction", d.usageFraction},
                           {"usageMinimumFill", d.usageMinimumFill},
                           {"usageColor", extrasText(d.usageColor)},
                           {"usageAccessibilityLabel", extrasText(d.usageAccessibilityLabel)},
                           {"usageAccessibilityValue", extrasText(d.usageAccessibilityValue)},
                           {"hasEcho", d.hasEcho},
                           {"echoTitle", extrasText(d.echoTitle)},
                           {"echoPill", extrasPill(d.echoPill)},
                           {"echoDetail", extrasText(d.echoDetail)},
                           {"echoSummary", extrasText(d.echoSummary)},
                           {"echoHint", extrasText(d.echoHint)}};
    return {{"eyebrow", extrasText(p.eyebrow)},
            {"title", extrasText(p.title)},
            {"accessibilityLabel", extrasText(p.accessibilityLabel)},
            {"readOnlyPill", extrasText(p.readOnlyPill)},
            {"refreshText", extrasText(p.refreshText)},
            {"refreshSymbol", extrasText(p.refreshSymbol)},
            {"refreshEnabled", p.refreshEnabled},
            {"refreshAccessibilityLabel", extrasText(p.refreshAccessibilityLabel)},
            {"refreshAccessibilityHint", extrasText(p.refreshAccessibilityHint)},
            {"showsCards", p.showsCards},
            {"wantsRefresh", p.wantsRefresh},
            {"loadingTitle", extrasText(p.loadingTitle)},
            {"loadingDetail", extrasText(p.loadingDetail)},
            {"loadingAccessibilityLabel", extrasText(p.loadingAccessibilityLabel)},
            {"battery", battery},
            {"disk", disk}};
}

} // namespace corvane::app
