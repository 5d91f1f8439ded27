/*
 * Copies a finished ShredderPresentation into a QVariantMap, so QML can read each value by its
 * string key. Texts and colours pass through two small converters, while flags and numbers go in
 * as they are. Nothing is computed or remembered here, so every call builds a complete new map
 * from its argument alone.
 */
#include "CorvaneApp/ShredderScreen/ShredderPresentationVariant.hpp"


namespace corvane::app {

namespace {

// QString::fromStdString reads the bytes as UTF-8, which the presenter's middle dots, dashes and
// ellipses depend on.
QString shredderText(const std::string& text) { return QString::fromStdString(text); }

// Opacity travels with the token pair, because the resting drop zone uses a fill at 0.55 rather
// than a fully opaque token.
QVariantMap shredderColorVariant(const ShredderColor& color) {
    return {{"group", shredderText(color.group)}, {"name", shredderText(color.name)}, {"opacity", color.opacity}};
}

} // namespace

// The keys are plain strings with no compile-time check, so renaming one here means renaming it in
// whatever reads the map. Rows appear only as their count, cast to int because size_t does not
// match a QVariant constructor on every platform.
QVariantMap shredderPresentationVariant(const ShredderPresentation& p) {
    return {
        {"directEdition", p.directEdition},
        {"heroEyebrow", shredderText(p.heroEyebrow)},
        {"showsPulse", p.showsPulse},
        {"queuedCount", p.queuedCount},
        {"queuedUnit", shredderText(p.queuedUnit)},
        {"queuedAccessibilityValue", shredderText(p.queuedAccessibilityValue)},
        {"heroSubtitle", shredderText(p.heroSubtitle)},
        {"passPlanIndex", p.passPlanIndex},
        {"passPlanEnabled", p.passPlanEnabled},
        {"passPlanAccessibilityValue", shredderText(p.passPlanAccessibilityValue)},
        {"addEnabled", p.addEnabled},
        {"queueMessage", shredderText(p.queueMessage)},
        {"dropText", shredderText(p.dropText)},
        {"dropSymbolColor", shredderColorVariant(p.dropSymbolColor)},
        {"dropFill", shredderColorVariant(p.dropFill)},
        {"dropOutline", shredderColorVariant(p.dropOutline)},
        {"queueTitle", shredderText(p.queueTitle)},
        {"rowCount", static_cast<int>(p.rows.size())},
        {"showsProgress", p.showsProgress},
        {"progressTitle", shredderText(p.progressTitle)},
        {"progressPercent", shredderText(p.progressPercent)},
        {"overallFraction", p.overallFraction},
        {"progressAccessibilityValue", shredderText(p.progressAccessibilityValue)},
        {"progressFileName", shredderText(p.progressFileName)},
        {"shredButtonText", shredderText(p.shredButtonText)},
        {"shredEnabled", p.shredEnabled},
        {"shredAccessibilityValue", shredderText(p.shredAccessibilityValue)},
        {"showsConfirmedSize", p.showsConfirmedSize},
        {"confirmedSizeText", shredderText(p.confirmedSizeText)},
        {"showsClearQueue", p.showsClearQueue},
        {"alertOpen", p.alertOpen},
        {"alertTitle", shredderText(p.alertTitle)},
        {"alertMessage", shredderText(p.alertMessage)},
        {"showsCompletion", p.showsCompletion},
        {"summaryText", shredderText(p.summaryText)},
        {"summaryCaveat", shredderText(p.summaryCaveat)},
        {"completionAccessibilityValue", shredderText(p.completionAccessibilityValue)},
    };
}

} // namespace corvane::app
