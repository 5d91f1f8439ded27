#include "CorvaneApp/ModuleScreen/UninstallReviewPresenter.hpp"

#include <algorithm>

#include "CorvaneApp/ModuleScreen/OneLineText.hpp"
#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Foundation/PlatformTerms.hpp"
#include "CorvaneCore/Foundation/SaturatingArithmetic.hpp"

namespace corvane::app {

namespace {

// The row of the application itself, told from the rest by its id.
const std::string uninstallReviewBundleID = "app-bundle";

std::string uninstallReviewBundleRole(HomeLayoutKind layout) {
    return layout == HomeLayoutKind::freedesktop ? "Application" : "Application bundle";
}
const std::string uninstallReviewSeparator = " \u00B7 ";

std::int64_t uninstallReviewSize(const ScanCandidate& candidate) { return std::max<std::int64_t>(candidate.sizeBytes, 0); }

UninstallReviewRow uninstallReviewRow(std::string id, const std::string& name, const std::string& path,
                                      const std::string& sizeText, const std::string& role) {
    UninstallReviewRow row;
    row.id = std::move(id);
    row.symbol = row.id == uninstallReviewBundleID ? "app" : "doc";
    row.name = oneLineText(name);
    row.detail = UninstallReviewPresenter::titleCased(role) + uninstallReviewSeparator + oneLineText(path);
    row.sizeText = sizeText;
    row.spokenValue = role + ", " + sizeText;
    return row;
}

} // namespace

std::string UninstallReviewPresenter::role(const ScanCandidate& candidate, HomeLayoutKind layout) {
    const std::string* written = metadataValue(candidate, "uninstallRole");
    if (!written) return "Support file";
    if (layout == HomeLayoutKind::freedesktop) {
        if (*written == "application-support") return "data folder";
        if (*written == "application-support-name") return "data folder by name";
    }
    std::string spoken = *written;
    std::replace(spoken.begin(), spoken.end(), '-', ' ');
    return spoken;
}

std::string UninstallReviewPresenter::titleCased(std::string_view text) {
    std::string out(text);
    bool wordStart = true;
    for (auto& c : out) {
        if (isAsciiWhitespace(c)) {
            wordStart = true;
            continue;
        }
        c = wordStart ? asciiUppercase(c) : asciiLowercase(c);
        wordStart = false;
    }
    return out;
}

UninstallReviewPresentation UninstallReviewPresenter::present(const UninstallReviewInput& input) {
    UninstallReviewPresentation p;
    if (!input.review) return p;
    const PendingAppUninstallAction& review = *input.review;
    const AppUninstallPlan& plan = review.plan;
    const LocaleFormatters formatters(input.preferredLocaleIdentifier, input.formatting);
    const std::string name = oneLineText(plan.app.name);

    // One pass over the plan: the related rows, their sum, the total and the protected count.
    std::int64_t totalBytes = 0;
    std::int64_t supportBytes = 0;
    std::size_t protectedCount = 0;
    p.rowSources.push_back(UninstallReviewPresentation::applicationRow);
    for (std::size_t position = 0; position < plan.candidates.size(); ++position) {
        const ScanCandidate& candidate = plan.candidates[position];
        const bool bundle = candidate.kind == CandidateKind::appBundle;
        if (!AppUninstallPlan::isRemovable(candidate)) {
            protectedCount += !bundle;
            continue;
        }
        totalBytes = saturatingAdd(totalBytes, uninstallReviewSize(candidate));
        if (bundle) continue;
        supportBytes = saturatingAdd(supportBytes, uninstallReviewSize(candidate));
        p.rowSources.push_back(position);
    }
    const std::size_t relatedCount = p.rowSources.size() - 1;

    p.presented = true;
    p.reviewID = review.id;
    p.accessibilityLabel = "Uninstall review for " + name;
    p.title = "Uninstall " + name;
    p.subtitle = "Review everything that will move to the Trash. Nothing is deleted permanently.";
    p.totalText = formatters.fileSize(totalBytes);
    p.stats = {{std::string(PlatformTerms(input.layout)[PlatformTerm::appBundleAtSentenceStart]),
                formatters.fileSize(plan.app.sizeBytes)},
               {"Related files", std::to_string(relatedCount)},
               {"Support data", formatters.fileSize(supportBytes)},
               {"Protected", std::to_string(protectedCount)}};

    if (plan.requiresQuit) {
        p.issues.push_back({"running", "exclamationmark.triangle", name + " is running",
                            "Quit the app before uninstalling. Corvane will not force-quit it for you."});
    }
    for (const auto& warning : plan.warnings) p.issues.push_back({warning, "info.circle", "Review", warning});

    p.fileListEyebrow = "WHAT WILL MOVE TO THE TRASH";
    if (protectedCount > 0) {
        p.protectedNote = std::to_string(protectedCount) +
                          " protected or shared item(s), such as group containers or privileged helpers, will be left untouched.";
    }

    p.footerNote = "Items go to the Trash and can be restored until you empty it.";
    p.cancelTitle = "Cancel";
    p.moveTitle = "Move to Trash";
    p.moveSymbol = "trash";
    p.moveEnabled = !plan.requiresQuit && !input.isExecutingActions;
    p.moveAccessibilityLabel = "Move " + name + " and related files to the Trash";
    p.moveAccessibilityHint = "Removes the reviewed items. Protected and shared files are skipped.";
    return p;
}

UninstallReviewRow UninstallReviewPresenter::row(const PendingAppUninstallAction& review, std::size_t source,
                                                 const LocaleFormatters& formatters, HomeLayoutKind layout) {
    const AppUninstallPlan& plan = review.plan;
    if (source == UninstallReviewPresentation::applicationRow || source >= plan.candidates.size()) {
        return uninstallReviewRow(uninstallReviewBundleID, plan.app.name, plan.app.path,
                                  formatters.fileSize(plan.app.sizeBytes), uninstallReviewBundleRole(layout));
    }
    const ScanCandidate& candidate = plan.candidates[source];
    return uninstallReviewRow(candidate.id, candidate.displayName, candidate.path.value_or(""),
                              formatters.fileSize(candidate.sizeBytes), role(candidate, layout));
}

std::vector<UninstallReviewRow> UninstallReviewPresenter::rows(const UninstallReviewInput& input) {
    std::vector<UninstallReviewRow> listed;
    if (!input.review) return listed;
    const LocaleFormatters formatters(input.preferredLocaleIdentifier, input.formatting);
    for (const std::size_t source : present(input).rowSources) {
        listed.push_back(row(*input.review, source, formatters, input.layout));
    }
    return listed;
}

} // namespace corvane::app
