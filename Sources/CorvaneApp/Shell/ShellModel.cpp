#include "CorvaneApp/Shell/ShellModel.hpp"

#include "CorvaneApp/Model/CorvaneViewModel.hpp"
#include "CorvaneApp/Model/ScanConsoleTexts.hpp"
#include "CorvaneApp/Shell/ShellPresenter.hpp"
#include "CorvaneCore/Foundation/DistributionPolicy.hpp"
#include "CorvaneCore/Foundation/LocaleCatalog.hpp"
#include "CorvaneCore/Foundation/LocaleFormatters.hpp"
#include "CorvaneCore/Foundation/PlatformTerms.hpp"
#include "CorvaneCore/Foundation/SettingsStore.hpp"

namespace corvane::app {
namespace {

QString shellText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QVariantMap shellAlertMap(const ConfirmationAlert& alert) {
    return {{QStringLiteral("title"), shellText(alert.title)},
            {QStringLiteral("message"), shellText(alert.message)},
            {QStringLiteral("confirmTitle"), shellText(alert.confirmTitle)}};
}

QVariantMap shellEmptyAlert() { return shellAlertMap({}); }

QVariantMap shellEntryMap(const SidebarEntry& entry) {
    return {{QStringLiteral("kind"), entry.kind == SidebarEntry::Kind::section ? QStringLiteral("section") : QStringLiteral("row")},
            {QStringLiteral("title"), shellText(entry.title)},
            {QStringLiteral("module"), entry.module ? shellText(toString(*entry.module)) : QString()},
            {QStringLiteral("symbol"), shellText(entry.symbol)},
            {QStringLiteral("badge"), entry.badge ? QVariant(shellText(*entry.badge)) : QVariant()}};
}

} // namespace

ShellModel::ShellModel(CorvaneViewModel& model, std::map<std::string, std::string> environment, QObject* parent)
    : QObject(parent), model_(model), environment_(std::move(environment)) {
    for (const auto signal : {&CorvaneViewModel::selectedModuleChanged, &CorvaneViewModel::reportChanged,
                              &CorvaneViewModel::scanStateChanged, &CorvaneViewModel::settingsChanged,
                              &CorvaneViewModel::healthChanged}) {
        connect(&model_, signal, this, &ShellModel::markSidebarStale);
    }
    connect(&model_, &CorvaneViewModel::selectedModuleChanged, this, &ShellModel::selectionChanged);
    for (const auto signal : {&CorvaneViewModel::actionStateChanged, &CorvaneViewModel::accountChanged,
                              &CorvaneViewModel::activityChanged}) {
        connect(&model_, signal, this, &ShellModel::refreshAlerts);
    }
    refreshAlerts();
}

void ShellModel::markSidebarStale() {
    sidebarStale_ = true;
    sidebarNotifier_.post(this, [this] { emit sidebarChanged(); });
}

const ShellModel::Sidebar& ShellModel::sidebar() const {
    if (!sidebarStale_) return sidebar_;
    sidebarStale_ = false;
    const CorvaneDistributionPolicy policy = CorvaneDistributionPolicy::current();
    const std::string& locale = model_.settings().preferredLocaleIdentifier;
    const ScanConsoleState state{model_.isScanning(),        model_.scanControlState(), model_.scanProgress(),
                                 model_.scanClockTick(),     model_.report(),           model_.activeScanModules(),
                                 model_.settings().enabledModules};
    const ScanConsoleTexts texts(state);
    const auto entries = sidebarNavigation(
        policy, locale, [&](CorvaneModule module) { return model_.displayCandidateCount(module); },
        vellScanBadge(model_.isScanning(), model_.scanProgress(), model_.report()));
    sidebar_.entries.clear();
    for (const auto& entry : entries) sidebar_.entries.append(shellEntryMap(entry));
    sidebar_.settingsRow = shellEntryMap(sidebarSettingsRow(locale));

    const FooterStatus status = footerStatus({model_.isScanning(), model_.scanControlState().isPaused,
                                              model_.scanControlState().cancellationRequested, model_.scanWasCancelled(),
                                              model_.report().has_value(), model_.health().score,
                                              texts.scanProgressPercentText(), model_.healthScorePublished()});
    sidebar_.footerLabel = shellText(status.label);
    sidebar_.footerValue = shellText(status.value);
    const std::string_view token = themeToken(status.dot);
    const auto dot = token.find('.');
    sidebar_.footerDotGroup = shellText(token.substr(0, dot));
    sidebar_.footerDotName = shellText(token.substr(dot + 1));
    return sidebar_;
}

void ShellModel::refreshAlerts() {
    const LocaleFormatters formatters(model_.settings().preferredLocaleIdentifier);
    manualCandidate_ = model_.pendingManualActionCandidate();
    manualAlert_ = manualCandidate_ ? shellAlertMap(manualActionAlert(*manualCandidate_, formatters)) : shellEmptyAlert();
    batchRequest_ = model_.pendingBatchActionRequest();
    batchAlert_ = batchRequest_ ? shellAlertMap(batchActionAlert(batchRequest_->scopeName, batchRequest_->candidates,
                                                                 batchRequest_->allowsPermanentDelete, formatters))
                                : shellEmptyAlert();
    emit alertsChanged();
}

QString ShellModel::wordmarkTagline() const {
    return shellText(std::string(PlatformTerms::ofProcess()[PlatformTerm::macAtSentenceStart]) + " care");
}

QString ShellModel::selectedModule() const { return shellText(toString(model_.selectedModule())); }
QString ShellModel::selectedTitle() const { return shellText(title(model_.selectedModule())); }
QString ShellModel::detailScreen() const { return shellText(toString(app::detailScreen(model_.selectedModule()))); }

bool ShellModel::hasActivityAlert() const { return model_.pendingClearActivityConfirmation(); }
QVariantMap ShellModel::activityAlert() const { return shellAlertMap(clearActivityAlert()); }
bool ShellModel::hasAccountAlert() const { return model_.pendingAccountConfirmationAction().has_value(); }
QVariantMap ShellModel::accountAlert() const {
    return hasAccountAlert() ? shellAlertMap(accountDeletionAlert()) : shellEmptyAlert();
}

bool ShellModel::showsOnboarding(bool hasCompletedOnboarding) const {
    return app::showsOnboarding(environment_, hasCompletedOnboarding);
}

void ShellModel::select(const QString& moduleRawValue) {
    if (const auto module = parseCorvaneModule(moduleRawValue.toStdString())) model_.setSelectedModule(*module);
}

void ShellModel::confirmManualAlert() {
    if (const auto candidate = manualCandidate_) model_.confirmManualTrash(*candidate);
}

void ShellModel::dismissManualAlert() {
    if (model_.pendingManualActionCandidate()) model_.cancelManualTrash();
}

void ShellModel::confirmBatchAlert() {
    if (const auto request = batchRequest_) model_.confirmBatchCleanup(*request);
}

void ShellModel::dismissBatchAlert() {
    if (model_.pendingBatchActionRequest()) model_.cancelBatchCleanup();
}

void ShellModel::confirmActivityAlert() { model_.confirmClearActivityHistory(); }

void ShellModel::dismissActivityAlert() { model_.setPendingClearActivityConfirmation(false); }

void ShellModel::confirmAccountAlert() {
    if (!model_.pendingAccountConfirmationAction()) return;
    model_.setPendingAccountConfirmationAction(std::nullopt);
    model_.requestBackendAccountDeletion();
}

void ShellModel::dismissAccountAlert() {
    if (model_.pendingAccountConfirmationAction()) model_.setPendingAccountConfirmationAction(std::nullopt);
}

bool ShellModel::hasUnsavedSettings() const {
    // The store writes the locale it resolves; the file is read anew, so a save by another program
    // in between counts as saved.
    CorvaneSettings shown = model_.settings();
    shown.preferredLocaleIdentifier = CorvaneLocaleCatalog::resolvedIdentifier(shown.preferredLocaleIdentifier);
    CorvaneSettings stored = model_.settingsStore().load();
    stored.preferredLocaleIdentifier = CorvaneLocaleCatalog::resolvedIdentifier(stored.preferredLocaleIdentifier);
    return shown != stored;
}

QVariantMap ShellModel::unsavedSettingsAlert() const {
    return {{QStringLiteral("title"), QStringLiteral("Save your settings before quitting?")},
            {QStringLiteral("message"), QStringLiteral("Settings has changes that are not saved. If you quit without "
                                                       "saving, they are lost.")},
            {QStringLiteral("saveTitle"), QStringLiteral("Save")},
            {QStringLiteral("discardTitle"), QStringLiteral("Don't Save")},
            {QStringLiteral("stayTitle"), QStringLiteral("Cancel")}};
}

bool ShellModel::saveSettingsBeforeQuit() {
    model_.saveSettings();
    return !hasUnsavedSettings();
}

} // namespace corvane::app
