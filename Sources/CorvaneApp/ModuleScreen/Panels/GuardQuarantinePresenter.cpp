#include "CorvaneApp/ModuleScreen/Panels/GuardQuarantinePresenter.hpp"

#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/Utf8Decoding.hpp"

namespace corvane::app::GuardQuarantinePresenter {

std::string displayPlace(const std::string& path, const std::filesystem::path& homeDirectory) {
    if (path == "~" || path.starts_with("~/")) return decodeUtf8Replacing(path);
    return decodeUtf8Replacing(FileSystemUtilities::pathRelativeToHome(path, homeDirectory));
}

std::string signatureText(const QuarantineRecord& record) {
    if (record.signatureID && !record.signatureID->empty()) {
        std::string text = "Signature " + decodeUtf8Replacing(*record.signatureID);
        if (record.threatClass && !record.threatClass->empty()) text += " (" + decodeUtf8Replacing(*record.threatClass) + ")";
        return text;
    }
    return "No signature recorded";
}

GuardQuarantinePresentation present(const GuardQuarantineInput& input) {
    static const std::vector<QuarantineRecord> none;
    const auto& records = input.records ? *input.records : none;
    const LocaleFormatters fallback("en_US");
    const LocaleFormatters& formatters = input.formatters ? *input.formatters : fallback;

    GuardQuarantinePresentation p;
    p.eyebrow = "Quarantine";
    p.title = "Quarantined items";
    p.trailing = std::to_string(records.size()) + (records.size() == 1 ? " item" : " items");
    p.isEmpty = records.empty();
    p.emptySymbol = "checkmark.shield";
    p.emptyTitle = "Nothing in quarantine";
    p.emptyDetail = "Items Guard moves into quarantine are listed here, where they can be reviewed or restored.";
    p.message = input.message;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto& record = records[i];
        GuardQuarantineRow row;
        row.id = record.id;
        row.name = decodeUtf8Replacing(record.displayName);
        row.originalPlace = displayPlace(record.originalPath, input.homeDirectory);
        row.dateText = "Quarantined " + formatters.date(record.date);
        row.signatureText = signatureText(record);
        row.restoreTitle = "Restore";
        row.restoreEnabled = !input.isExecutingActions;
        row.accessibilityLabel = row.name + ", from " + row.originalPlace + ", " + row.dateText + ", " + row.signatureText;
        row.showsHairline = i + 1 < records.size();
        p.rows.push_back(std::move(row));
    }
    if (input.pendingRestore) {
        const auto& record = *input.pendingRestore;
        const std::string name = decodeUtf8Replacing(record.displayName);
        p.confirmation.isPresented = true;
        p.confirmation.title = "Restore \u201c" + name + "\u201d?";
        const std::string matched = record.signatureID && !record.signatureID->empty()
                                        ? "It matched the signature " + decodeUtf8Replacing(*record.signatureID) + ". "
                                        : std::string();
        p.confirmation.message = "Corvane will move it out of quarantine and back to " +
                                 displayPlace(record.originalPath, input.homeDirectory) + ". " + matched +
                                 "Restore it only if you trust it. Nothing is replaced: if something now lies at that "
                                 "place, the item stays in quarantine.";
        p.confirmation.confirmTitle = "Restore";
        p.confirmation.cancelTitle = "Cancel";
    }
    return p;
}

} // namespace corvane::app::GuardQuarantinePresenter
