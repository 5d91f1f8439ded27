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

constexpr const char* widgetUsage = "write --dir D --fields FILE | read --dir D [--now T]";

int widgetFail(const std::string& message) {
    std::cerr << "corvane-bench widget: " << message << "\nusage: corvane-bench widget " << widgetUsage << "\n";
    return 2;
}

// Fractions of a second are dropped here; the constructor would cut them anyway.
Date widgetBenchDate(const Json& fields, const char* key) {
    auto text = requireMember<std::string>(fields, key);
    if (text.size() > 19 && text[19] == '.') {
        const auto end = text.find_first_not_of("0123456789", 20);
        text.erase(19, end == std::string::npos ? std::string::npos : end - 19);
    }
    const auto date = parseISO8601(text);
    if (!date) throw CorvaneError(std::string("\"") + key + "\" is not an ISO 8601 date.");
    return *date;
}

WidgetSnapshot widgetBenchSnapshot(const Json& fields) {
    std::vector<WidgetModuleStatus> statuses;
    if (fields.contains("moduleStatuses")) {
        for (const auto& row : fields.at("moduleStatuses")) {
            statuses.push_back({requireMember<std::string>(row, "id"), requireMember<std::string>(row, "title"),
                                optionalMember<std::string>(row, "detail"), optionalMember<std::int64_t>(row, "reclaimedBytes")});
        }
    }
    std::optional<Date> nextRun;
    if (fields.contains("nextScheduledRunAt")) nextRun = widgetBenchDate(fields, "nextScheduledRunAt");
    auto level = WidgetMemoryPressureLevel::normal;
    if (const auto text = optionalMember<std::string>(fields, "memoryPressureLevel")) {
        const auto parsed = parseWidgetMemoryPressureLevel(*text);
        if (!parsed) throw CorvaneError("Unknown memoryPressureLevel \"" + *text + "\".");
        level = *parsed;
    }
    return WidgetSnapshot::make(widgetBenchDate(fields, "generatedAt"), requireMember<std::int64_t>(fields, "reclaimedSpaceBytes"),
                                requireMember<std::int64_t>(fields, "healthScore"), std::move(statuses), nextRun, level,
                                optionalMember<std::int64_t>(fields, "storageFreeBytes"),
                                optionalMember<std::int64_t>(fields, "storageTotalBytes"),
                                optionalMember<std::int64_t>(fields, "schemaVersion").value_or(WidgetSnapshot::currentSchemaVersion));
}

int runWidgetCommand(const std::vector<std::string>& arguments) {
    const std::string verb = arguments.empty() ? std::string() : arguments.front();
    const std::string dir = optionValue(arguments, "--dir");
    if (dir.empty()) return widgetFail("--dir D is required");
    try {
        if (verb == "write") {
            const std::string fieldsPath = optionValue(arguments, "--fields");
            if (fieldsPath.empty()) return widgetFail("--fields FILE is required");
            std::ifstream in(fieldsPath, std::ios::binary);
            if (!in) return widgetFail("cannot read " + fieldsPath);
            std::stringstream text;
            text << in.rdbuf();
            const auto snapshot = widgetBenchSnapshot(Json::parse(text.str()));
            const auto path = WidgetSnapshotWriter(std::filesystem::path(dir)).write(snapshot);
            Json written{{"bytes", WidgetSnapshot::encodeJSON(snapshot)}};
            setByteTextMember(written, "path", path.string());
            printJson(written, -1);
            return 0;
        }
        if (verb == "read") {
            std::optional<Date> now;
            if (const auto text = optionValue(arguments, "--now"); !text.empty()) {
                now = parseISO8601(text);
                if (!now) return widgetFail("--now takes an ISO 8601 date");
            }
            const auto result = WidgetSnapshotReader(std::filesystem::path(dir)).read(now);
            Json out{{"state", std::string(toString(result.state))}, {"renderable", result.isRenderable()}};
            if (result.age) out["age"] = *result.age;
            if (result.snapshot) out["snapshot"] = Json::parse(WidgetSnapshot::encodeJSON(*result.snapshot));
            printJson(out, -1);
            return 0;
        }
    } catch (const std::exception& error) {
        std::cerr << "corvane-bench widget: " << error.what() << "\n";
        return 1;
    }
    return widgetFail("write or read?");
}

const bool widgetRegistered = registerCommand("widget", widgetUsage, runWidgetCommand);

} // namespace
} // namespace corvane::bench
