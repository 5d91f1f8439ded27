#include "CorvaneApp/ShredderScreen/ShredderRowsModel.hpp"

#include <QtCore/QVariantMap>

#include <algorithm>

namespace corvane::app {

namespace {

enum ShredderRowRole {
    shredderRowID = Qt::UserRole + 1,
    shredderRowFileName,
    shredderRowDetail,
    shredderRowMessage,
    shredderRowSymbol,
    shredderRowTone,
    shredderRowPillText,
    shredderRowPillTone,
    shredderRowControl,
    shredderRowControlEnabled,
    shredderRowControlText,
    shredderRowControlLabel,
    shredderRowControlHint,
    shredderRowShowsBar,
    shredderRowFraction,
    shredderRowBarLabel,
    shredderRowBarValue,
    shredderRowShowsDivider,
};

QString shredderRowText(const std::string& text) { return QString::fromStdString(text); }

} // namespace

void ShredderRowsModel::setRows(std::vector<ShredderRow> rows) {
    const bool sameItems = rows.size() == rows_.size() &&
                           std::equal(rows.begin(), rows.end(), rows_.begin(),
                                      [](const ShredderRow& a, const ShredderRow& b) { return a.id == b.id; });
    if (!sameItems) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
        return;
    }
    rows_ = std::move(rows);
    if (!rows_.empty()) emit dataChanged(index(0), index(static_cast<int>(rows_.size()) - 1));
}

int ShredderRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant ShredderRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || static_cast<std::size_t>(index.row()) >= rows_.size()) return {};
    const auto& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case shredderRowID: return shredderRowText(row.id);
    case shredderRowFileName: return shredderRowText(row.fileName);
    case shredderRowDetail: return shredderRowText(row.detail);
    case shredderRowMessage: return shredderRowText(row.message);
    case shredderRowSymbol: return shredderRowText(row.symbol);
    case shredderRowTone: return QVariantMap{{"group", shredderRowText(row.tone.group)}, {"name", shredderRowText(row.tone.name)}};
    case shredderRowPillText: return shredderRowText(row.pillText);
    case shredderRowPillTone: return shredderRowText(row.pillTone);
    case shredderRowControl: return shredderRowText(row.control);
    case shredderRowControlEnabled: return row.controlEnabled;
    case shredderRowControlText: return shredderRowText(row.controlText);
    case shredderRowControlLabel: return shredderRowText(row.controlAccessibilityLabel);
    case shredderRowControlHint: return shredderRowText(row.controlAccessibilityHint);
    case shredderRowShowsBar: return row.showsBar;
    case shredderRowFraction: return row.fraction;
    case shredderRowBarLabel: return shredderRowText(row.barAccessibilityLabel);
    case shredderRowBarValue: return shredderRowText(row.barAccessibilityValue);
    case shredderRowShowsDivider: return row.showsDivider;
    default: return {};
    }
}

QHash<int, QByteArray> ShredderRowsModel::roleNames() const {
    return {
        {shredderRowID, "id"},
        {shredderRowFileName, "fileName"},
        {shredderRowDetail, "detail"},
        {shredderRowMessage, "message"},
        {shredderRowSymbol, "symbol"},
        {shredderRowTone, "tone"},
        {shredderRowPillText, "pillText"},
        {shredderRowPillTone, "pillTone"},
        {shredderRowControl, "control"},
        {shredderRowControlEnabled, "controlEnabled"},
        {shredderRowControlText, "controlText"},
        {shredderRowControlLabel, "controlAccessibilityLabel"},
        {shredderRowControlHint, "controlAccessibilityHint"},
        {shredderRowShowsBar, "showsBar"},
        {shredderRowFraction, "fraction"},
        {shredderRowBarLabel, "barAccessibilityLabel"},
        {shredderRowBarValue, "barAccessibilityValue"},
        {shredderRowShowsDivider, "showsDivider"},
    };
}

} // namespace corvane::app
