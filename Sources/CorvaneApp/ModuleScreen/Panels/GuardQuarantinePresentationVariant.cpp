#include "CorvaneApp/ModuleScreen/Panels/GuardQuarantinePresentationVariant.hpp"

#include <QtCore/QVariantList>

#include "CorvaneApp/ModuleScreen/Panels/GuardQuarantinePresenter.hpp"

namespace corvane::app {
namespace {

QString quarantineVariantText(const std::string& text) { return QString::fromStdString(text); }

} // namespace

QVariantMap guardQuarantinePresentationVariant(const GuardQuarantinePresentation& p) {
    QVariantList rows;
    for (const auto& row : p.rows) {
        rows.append(QVariantMap{{"id", quarantineVariantText(row.id)},
                                {"name", quarantineVariantText(row.name)},
                                {"originalPlace", quarantineVariantText(row.originalPlace)},
                                {"dateText", quarantineVariantText(row.dateText)},
                                {"signatureText", quarantineVariantText(row.signatureText)},
                                {"restoreTitle", quarantineVariantText(row.restoreTitle)},
                                {"restoreEnabled", row.restoreEnabled},
                                {"accessibilityLabel", quarantineVariantText(row.accessibilityLabel)},
                                {"showsHairline", row.showsHairline}});
    }
    const auto& c = p.confirmation;
    return {{"eyebrow", quarantineVariantText(p.eyebrow)},
            {"title", quarantineVariantText(p.title)},
            {"trailing", quarantineVariantText(p.trailing)},
            {"isEmpty", p.isEmpty},
            {"emptySymbol", quarantineVariantText(p.emptySymbol)},
            {"emptyTitle", quarantineVariantText(p.emptyTitle)},
            {"emptyDetail", quarantineVariantText(p.emptyDetail)},
            {"rows", rows},
            {"message", quarantineVariantText(p.message)},
            {"confirmation", QVariantMap{{"isPresented", c.isPresented},
                                         {"title", quarantineVariantText(c.title)},
                                         {"message", quarantineVariantText(c.message)},
                                         {"confirmTitle", quarantineVariantText(c.confirmTitle)},
                                         {"cancelTitle", quarantineVariantText(c.cancelTitle)}}}};
}

} // namespace corvane::app
