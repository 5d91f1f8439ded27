#include "CorvaneApp/ModuleScreen/Panels/StorageMapPreviewPresentationVariant.hpp"

#include <QtCore/QVariantList>

#include "CorvaneApp/ModuleScreen/Panels/StorageMapPreviewPresenter.hpp"

namespace corvane::app {
namespace {

QString previewVariantText(const std::string& text) { return QString::fromStdString(text); }

} // namespace

QVariantMap storageMapPreviewPresentationVariant(const StorageMapPreviewPresentation& p) {
    QVariantList rows;
    for (const auto& row : p.rows) {
        rows.append(QVariantMap{{"candidateID", previewVariantText(row.candidateID)},
                                {"name", previewVariantText(row.name)},
                                {"sizeText", previewVariantText(row.sizeText)},
                                {"weight", row.weight},
                                {"color", QVariantMap{{"group", previewVariantText(row.color.group)},
                                                      {"name", previewVariantText(row.color.name)},
                                                      {"opacity", row.color.opacity}}},
                                {"showsHairline", row.showsHairline}});
    }
    return {{"eyebrow", previewVariantText(p.eyebrow)},
            {"title", previewVariantText(p.title)},
            {"isEmpty", p.isEmpty},
            {"emptySymbol", previewVariantText(p.emptySymbol)},
            {"emptyTitle", previewVariantText(p.emptyTitle)},
            {"emptyDetail", previewVariantText(p.emptyDetail)},
            {"rows", rows},
            {"accessibilityLabel", previewVariantText(p.accessibilityLabel)},
            {"accessibilityValue", previewVariantText(p.accessibilityValue)}};
}

} // namespace corvane::app
