// corvane-bench quarantine list | restore ID --home DIR
//
// list: what the quarantine catalogue of DIR holds, newest first (name, original place, date,
// signature, id). restore ID: puts that item back where it came from through the catalogue's own
// checks (nothing lies there now, the place is no system location, the item lies inside the
// quarantine), byte for byte, and removes its record. Exit status 0 when done, 1 when the
// catalogue refused (the reason on stderr), 2 for bad arguments.

#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "BenchCommand.hpp"
#include "CorvaneCore/Foundation/JsonByteText.hpp"
#include "CorvaneCore/Protection/QuarantineCatalog.hpp"

namespace corvane::bench {
namespace {

nlohmann::json quarantineRow(const QuarantineRecord& record) {
    nlohmann::json row{{"id", record.id}, {"date", formatISO8601(record.date)}};
    setByteTextMember(row, "name", record.displayName);
    setByteTextMember(row, "originalPath", record.originalPath);
    row["signatureID"] = record.signatureID ? nlohmann::json(*record.signatureID) : nlohmann::json(nullptr);
    if (record.threatClass) row["threatClass"] = *record.threatClass;
    return row;
}

int runQuarantineCommand(const CommandArguments& arguments) {
    const auto& operands = arguments.operands();
    const bool listing = operands.size() == 1 && operands[0] == "list";
    const bool restoring = operands.size() == 2 && operands[0] == "restore";
    if (!listing && !restoring) throw UsageError("say list or restore ID");
    const auto home = requireHome(arguments);
    const QuarantineStore store(home.paths.defaultQuarantineCatalogURL(), home.folder);

    if (listing) {
        nlohmann::json rows = nlohmann::json::array();
        for (const auto& record : store.load()) rows.push_back(quarantineRow(record));
        printJson(rows);
        return 0;
    }
    try {
        const auto destination = store.restore(operands[1]);
        nlohmann::json output{{"id", operands[1]}};
        setByteTextMember(output, "restoredTo", destination.string());
        printJson(output);
        return 0;
    } catch (const CorvaneError& error) {
        std::cerr << "corvane-bench quarantine: " << terminalMessage(error) << "\n";
        return 1;
    }
}

const bool quarantineRegistered = registerCommand(
    "quarantine",
    {"list | restore ID", {homeOption()},
     "list: the items in the home's quarantine (name, original place, date, signature, id).\n"
     "restore ID: puts one item back where it came from, refused when anything lies there now."},
    runQuarantineCommand);

} // namespace
} // namespace corvane::bench
