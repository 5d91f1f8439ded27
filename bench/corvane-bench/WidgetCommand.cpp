// corvane-bench widget write --dir D --fields FILE
//   Builds a widget snapshot from the JSON object in FILE (the snapshot's keys; dates as ISO 8601
//   text, any fraction is cut) through the normalising constructor, writes it into D with the
//   app's writer and prints {"path": ..., "bytes": ...}.
// corvane-bench widget read --dir D [--now T]
//   Reads D's snapshot as the widget does (at T, ISO 8601, else now) and prints the state, the age
//   and the snapshot.

#include <fstream>
#include <iostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "BenchCommand.hpp"
#include "CorvaneCore/Foundation/JsonByteText.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/MenuSupport/WidgetSnapshot/WidgetSnapshotReader.hpp"
#include "CorvaneCore/MenuSupport/WidgetSnapshotWriter.hpp"

namespace corvane::bench {
namespace {

// Fractions of a second are dropped here; the constructor would cut them anyway.
Date widgetBenchDate(const Json& fields, const char* key) {
    auto text = requireMember<std::string>(fields, key);
    // Index 19 is the first place after a date and time written to whole seconds, so only a point
    // standing exactly there is taken for a fraction.
    if (text.size() > 19 && text[19] == '.') {
        const auto end = text.find_first_not_of("0123456789", 20);
        // A text ending in ":00.250Z" has its "Z" at index 23, so four characters go from index 19
        // and ":00Z" is left. When digits run to the end of the text, everything from the point on
        // goes.
        text.erase(19, end == std::string::npos ? std::string::npos : end - 19);
    }
    const auto date = parseISO8601(text);
    if (!date) throw CorvaneError(std::string("\"") + key + "\" is not an ISO 8601 date.");
    return *date;
}

// Only generatedAt, reclaimedSpaceBytes and healthScore must be present. The other keys may be
// left out, and each has its own fallback below.
WidgetSnapshot widgetBenchSnapshot(const Json& fields) {
    std::vector<WidgetModuleStatus> statuses;
    // A missing moduleStatuses leaves the list empty, while a row that is present must have both
    // an id and a title.
    if (fields.contains("moduleStatuses")) {
        for (const auto& row : fields.at("moduleStatuses")) {
            statuses.push_back({requireMember<std::string>(row, "id"), requireMember<std::string>(row, "title"),
                                optionalMember<std::string>(row, "detail"), optionalMember<std::int64_t>(row, "reclaimedBytes")});
        }
    }
    std::optional<Date> nextRun;
    if (fields.contains("nextScheduledRunAt")) nextRun = widgetBenchDate(fields, "nextScheduledRunAt");
    // A missing level counts as normal, but a text that names no known level is refused, so a
    // misspelt fixture cannot pass as a normal one.
    auto level = WidgetMemoryPressureLevel::normal;
    if (const auto text = optionalMember<std::string>(fields, "memoryPressureLevel")) {
        const auto parsed = parseWidgetMemoryPressureLevel(*text);
        if (!parsed) throw CorvaneError("Unknown memoryPressureLevel \"" + *text + "\".");
        level = *parsed;
    }
    // A schemaVersion in the fields is handed on as given, which lets a fixture carry a version
    // other than the current one.
    return WidgetSnapshot::make(widgetBenchDate(fields, "generatedAt"), requireMember<std::int64_t>(fields, "reclaimedSpaceBytes"),
                                requireMember<std::int64_t>(fields, "healthScore"), std::move(statuses), nextRun, level,
                                optionalMember<std::int64_t>(fields, "storageFreeBytes"),
                                optionalMember<std::int64_t>(fields, "storageTotalBytes"),
                                optionalMember<std::int64_t>(fields, "schemaVersion").value_or(WidgetSnapshot::currentSchemaVersion));
}

int runWidgetCommand(const CommandArguments& arguments) {
    const auto& operands = arguments.operands();
    // No operand, or more than one, gives an empty verb, which the next check refuses along with
    // unknown words.
    const std::string verb = operands.size() == 1 ? operands.front() : std::string();
    if (verb != "write" && verb != "read") throw UsageError("say write or read");
    const std::string dir = arguments.value("--dir");
    // The rules list --fields as optional because read does not need it, so the demand for it has
    // to be made here.
    if (verb == "write" && !arguments.has("--fields")) throw UsageError("write needs --fields FILE");
    std::optional<Date> now;
    if (const auto text = arguments.value("--now"); !text.empty()) {
        now = parseISO8601(text);
        if (!now) throw UsageError("--now takes an ISO 8601 date");
    }
    // The usage checks stay above this block so that their UsageError reaches main, which prints
    // the usage and returns 2. Inside it the handler below would catch them too and return 1.
    try {
        if (verb == "write") {
            const std::string fieldsPath = arguments.value("--fields");
            std::ifstream in(fieldsPath, std::ios::binary);
            if (!in) throw CorvaneError("cannot read " + fieldsPath);
            std::stringstream text;
            text << in.rdbuf();
            const auto snapshot = widgetBenchSnapshot(Json::parse(text.str()));
            const auto path = WidgetSnapshotWriter(std::filesystem::path(dir)).write(snapshot);
            // The "bytes" member is the encoded snapshot as a JSON string, made again from the
            // snapshot in memory and not read back from the written file.
            Json written{{"bytes", WidgetSnapshot::encodeJSON(snapshot)}};
            setByteTextMember(written, "path", path.string());
            printJson(written, -1);
            return 0;
        }
        if (verb == "read") {
            // An empty now leaves the choice of time to the reader. Age and snapshot are printed
            // only when the result has them, and the status is 0 whatever the state is.
            const auto result = WidgetSnapshotReader(std::filesystem::path(dir)).read(now);
            Json out{{"state", std::string(toString(result.state))}, {"renderable", result.isRenderable()}};
            if (result.age) out["age"] = *result.age;
            if (result.snapshot) out["snapshot"] = Json::parse(WidgetSnapshot::encodeJSON(*result.snapshot));
            printJson(out, -1);
            return 0;
        }
    } catch (const std::exception& error) {
        std::cerr << "corvane-bench widget: " << terminalMessage(error) << "\n";
        return 1;
    }
    return 2;
}

// Initialising this constant is what adds the command to the table, before main looks it up; the
// value itself only gives the call a place to stand.
const bool widgetRegistered = registerCommand(
    "widget",
    {"write|read", {required(textOption("--dir", "DIR")), textOption("--fields", "FILE"), nowOption()},
     "write --fields FILE writes the snapshot the fields describe into D; read reads D's snapshot as the widget would."},
    runWidgetCommand);

} // namespace
} // namespace corvane::bench
