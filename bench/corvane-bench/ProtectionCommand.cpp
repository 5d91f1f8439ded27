// corvane-bench protection DIR [--signatures payload.json] [--threads N]
//   The malware part of a deep protection scan with DIR as the home folder: every finding as
//   {path, signatureID, archiveMember?} (path absolute), sorted, as JSON. --signatures replaces the
//   built-in database with an unsigned payload file (the database's payload form); --threads
//   bounds the read pool. The elapsed time goes to stderr.
// corvane-bench protection --home DIR [--depth quick|standard|deep] [--system-root DIR] [--signatures ...]
//   The whole protection scan (markers, archives, privacy traces, security tools, permissions):
//   its findings and issues as JSON.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <tuple>

#include <nlohmann/json.hpp>

#include "BenchCommand.hpp"
#include "CorvaneCore/Foundation/JsonByteText.hpp"
#include "CorvaneCore/Foundation/BoundedDataReader.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Protection/GuardScanner.hpp"

namespace corvane::bench {
namespace {

constexpr const char* protectionUsage =
    "DIR [--signatures payload.json] [--threads N] | --home DIR [--depth quick|standard|deep] [--system-root DIR] "
    "[--signatures payload.json]";

int protectionFail(const std::string& message) {
    std::cerr << "corvane-bench protection: " << message << "\nusage: corvane-bench protection " << protectionUsage << "\n";
    return 2;
}

double protectionSecondsSince(std::chrono::steady_clock::time_point started) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

int runProtectionCommand(const std::vector<std::string>& arguments) {
    const auto positional = positionalArguments(arguments);
    const std::string homeOption = optionValue(arguments, "--home");
    const bool wholeScan = !homeOption.empty();
    if (wholeScan == !positional.empty()) return protectionFail("give either DIR or --home DIR");
    const auto [home, layout, paths] = commandHome(existingFolder(wholeScan ? homeOption : positional.front()));

    MalwareDatabasePayload database = MalwareDatabasePayload::defaultLocalDatabase();
    if (const auto file = optionValue(arguments, "--signatures"); !file.empty()) {
        try {
            database = Json::parse(BoundedDataReader::read(file, MalwareDatabaseStore::maximumFileBytes))
                           .get<MalwareDatabasePayload>();
        } catch (const std::exception& error) {
            return protectionFail("unreadable signatures " + file + ": " + error.what());
        }
    }
    MalwareScanDepth depth = MalwareScanDepth::deep;
    if (const auto text = optionValue(arguments, "--depth"); !text.empty()) {
        const auto parsed = parseMalwareScanDepth(text);
        if (!parsed) return protectionFail("unknown depth \"" + text + "\"");
        depth = *parsed;
    }
    GuardScanner scanner(std::move(database));
    scanner.maximumReadThreads =
        static_cast<unsigned>(wholeNumberOption(arguments, "--threads", scanner.maximumReadThreads, 0, 1024));

    ScanContext context;
    context.homeDirectory = home;
    context.homeLayout = layout;
    const auto systemRoot = optionValue(arguments, "--system-root");
    context.systemRoot = systemRoot.empty() ? std::filesystem::path("/") : std::filesystem::absolute(systemRoot);
    context.includeSystemPaths = !systemRoot.empty();
    context.maximumTraversalDepth = 12;
    context.now = std::chrono::system_clock::now();

    const auto started = std::chrono::steady_clock::now();
    if (wholeScan) {
        const auto result = scanner.scan(context, depth);
        const double elapsed = protectionSecondsSince(started);
        printJson(Json{{"candidates", result.candidates}, {"issues", result.issues}});
        std::cerr << "protection (" << toString(depth) << "): " << result.candidates.size() << " findings, "
                  << result.issues.size() << " notices in " << elapsed << " s\n";
        return 0;
    }

    const auto result = scanner.malwareCandidates(context, MalwareScanOptions::atDepth(depth));
    const double elapsed = protectionSecondsSince(started);
    using Row = std::tuple<std::string, std::string, std::string>;
    std::vector<Row> rows;
    for (const auto& candidate : result.candidates) {
        const std::string* signature = metadataValue(candidate, "signatureID");
        const std::string* member = metadataValue(candidate, "archiveMember");
        rows.emplace_back(FileSystemUtilities::expandingHomeRelativePath(candidate.path.value_or(""), home).string(),
                          signature ? *signature : "", member ? *member : "");
    }
    std::sort(rows.begin(), rows.end());
    Json output = Json::array();
    for (const auto& [path, signature, member] : rows) {
        Json row = Json::object();
        setByteTextMember(row, "path", path);
        row["signatureID"] = signature;
        if (!member.empty()) setByteTextMember(row, "archiveMember", member);
        output.push_back(std::move(row));
    }
    printJson(output);
    std::cerr << "protection markers (deep): " << rows.size() << " findings, " << result.issues.size()
              << " notices in " << elapsed << " s\n";
    return 0;
}

const bool protectionRegistered = registerCommand("protection", protectionUsage, runProtectionCommand);

} // namespace
} // namespace corvane::bench
