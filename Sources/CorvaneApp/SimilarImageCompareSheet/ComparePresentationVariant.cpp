/*
 * Flattens the compare sheet's presentation into nested maps that QML can read without knowing the
 * C++ types. The top-level map holds the texts and flags of the whole sheet, and each pane goes
 * through a helper of its own into a list. Values are copied over as they are; choices of wording
 * stay with the presenter.
 */
#include "CorvaneApp/SimilarImageCompareSheet/ComparePresentationVariant.hpp"

#include <QtCore/QVariantList>

namespace corvane::app {

namespace {

// Expects UTF-8, as the presenter writes it, for instance in the multiplication sign of the pixel
// text.
QString compareText(const std::string& text) { return QString::fromStdString(text); }

// Each pane yields the same set of keys whatever its state, so a binding never meets a missing
// one. A pane without a modification date gets an empty modifiedText.
QVariantMap comparePaneVariant(const ComparePanePresentation& pane) {
    return {{QStringLiteral("path"), compareText(pane.path)},
            {QStringLiteral("displayName"), compareText(pane.displayName)},
            {QStringLiteral("state"), compareText(pane.state)},
            {QStringLiteral("placeholderMessage"), compareText(pane.placeholderMessage)},
            {QStringLiteral("imageAccessibilityLabel"), compareText(pane.imageAccessibilityLabel)},
            {QStringLiteral("imageSource"), compareText(pane.imageSource)},
            {QStringLiteral("isKept"), pane.isKept},
            {QStringLiteral("isRecommendedKeep"), pane.isRecommendedKeep},
            {QStringLiteral("accessibilityLabel"), compareText(pane.accessibilityLabel)},
            {QStringLiteral("keepAccessibilityLabel"), compareText(pane.keepAccessibilityLabel)},
            {QStringLiteral("keepAccessibilityValue"), compareText(pane.keepAccessibilityValue)},
            {QStringLiteral("discardAccessibilityLabel"), compareText(pane.discardAccessibilityLabel)},
            {QStringLiteral("discardAccessibilityValue"), compareText(pane.discardAccessibilityValue)},
            {QStringLiteral("sizeText"), compareText(pane.sizeText)},
            {QStringLiteral("pixelText"), compareText(pane.pixelText)},
            {QStringLiteral("modifiedText"), compareText(pane.modifiedText.value_or(""))},
            {QStringLiteral("pathAccessibilityLabel"), compareText(pane.pathAccessibilityLabel)},
            {QStringLiteral("reasonsText"), compareText(pane.reasonsText)},
            {QStringLiteral("showsPhotosNotice"), pane.showsPhotosNotice}};
}

} // namespace

// The presentation's discardCount has no key of its own; the number reaches QML inside summaryText
// and trashAccessibilityLabel.
QVariantMap comparePresentationVariant(const ComparePresentation& presentation) {
    QVariantList panes;
    // The list keeps the presenter's order, so an index in QML matches the index in
    // presentation.panes. For an empty presentation the list is empty too, but the key is still
    // there.
    for (const auto& pane : presentation.panes) panes.append(comparePaneVariant(pane));
    return {{QStringLiteral("isEmpty"), presentation.isEmpty},
            {QStringLiteral("title"), compareText(presentation.title)},
            {QStringLiteral("similarityPill"), compareText(presentation.similarityPill.value_or(""))},
            {QStringLiteral("positionPill"), compareText(presentation.positionPill)},
            {QStringLiteral("panes"), panes},
            {QStringLiteral("browseEnabled"), presentation.browseEnabled},
            {QStringLiteral("keepingText"), compareText(presentation.keepingText.value_or(""))},
            {QStringLiteral("keepingAccessibilityLabel"), compareText(presentation.keepingAccessibilityLabel)},
            {QStringLiteral("reclaimableText"), compareText(presentation.reclaimableText)},
            {QStringLiteral("summaryText"), compareText(presentation.summaryText)},
            {QStringLiteral("confirmEnabled"), presentation.confirmEnabled},
            {QStringLiteral("showsPermanentDelete"), presentation.showsPermanentDelete},
            {QStringLiteral("trashAccessibilityLabel"), compareText(presentation.trashAccessibilityLabel)},
            {QStringLiteral("leftOutText"), compareText(presentation.leftOutText)}};
}

} // namespace corvane::app
