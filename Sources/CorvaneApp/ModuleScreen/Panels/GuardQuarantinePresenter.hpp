#pragma once

// Guard's quarantine list: every item the quarantine catalogue holds, newest first as the
// catalogue keeps them, each with its name, the place it came from (the home folder written "~"),
// when it was quarantined and the signature that matched (or that none was recorded), and a
// Restore button that asks first. The confirmation names the item, the place it goes back to and
// the signature, since restoring puts a file that matched a malware signature back where it was.
// While an action runs every Restore is disabled; the last restore's outcome shows under the list.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneCore/Foundation/LocaleFormatters.hpp"
#include "CorvaneCore/Protection/QuarantineCatalog.hpp"

namespace corvane::app {

struct GuardQuarantineInput {
    const std::vector<QuarantineRecord>* records = nullptr;
    const QuarantineRecord* pendingRestore = nullptr;
    std::string message;
    bool isExecutingActions = false;
    std::filesystem::path homeDirectory;
    const LocaleFormatters* formatters = nullptr;
};

struct GuardQuarantineRow {
    std::string id;
    std::string name;
    std::string originalPlace;
    std::string dateText;
    std::string signatureText;
    std::string restoreTitle;
    bool restoreEnabled = false;
    std::string accessibilityLabel;
    bool showsHairline = false;  // under every row but the last
    bool operator==(const GuardQuarantineRow&) const = default;
};

struct GuardQuarantineConfirmation {
    bool isPresented = false;
    std::string title;
    std::string message;
    std::string confirmTitle;
    std::string cancelTitle;
    bool operator==(const GuardQuarantineConfirmation&) const = default;
};

struct GuardQuarantinePresentation {
    std::string eyebrow;
    std::string title;
    std::string trailing;  // "2 items"
    bool isEmpty = true;
    std::string emptySymbol;
    std::string emptyTitle;
    std::string emptyDetail;
    std::vector<GuardQuarantineRow> rows;
    std::string message;
    GuardQuarantineConfirmation confirmation;
    bool operator==(const GuardQuarantinePresentation&) const = default;
};

namespace GuardQuarantinePresenter {

// "~" for the home folder and "~/..." below it; any other path as written.
std::string displayPlace(const std::string& path, const std::filesystem::path& homeDirectory);
std::string signatureText(const QuarantineRecord& record);
GuardQuarantinePresentation present(const GuardQuarantineInput& input);

} // namespace GuardQuarantinePresenter

} // namespace corvane::app
