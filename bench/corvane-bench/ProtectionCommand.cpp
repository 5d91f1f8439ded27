// corvane-bench protection DIR [--depth quick|balanced|deep] [--signatures payload.json] [--threads N]
//   The malware part of a protection scan of DIR, read whole whatever the depth (the depth picks
//   the home's places only when no folder is named, and the findings carry it), with DIR as the
//   home folder: every finding as {path, signatureID, archiveMember?} (path absolute) and every
//   folder or file that could not be read as {path, error}, sorted by path, as JSON; each of those
//   is named on stderr too and the exit status is then 1. --signatures replaces the built-in
//   database with an unsigned payload file (the database's payload form); --threads bounds the read
//   pool. The depth and the elapsed time go to stderr.
// corvane-bench protection --home DIR [--depth quick|balanced|deep] [--system-root DIR] [--signatures ...]
//   The whole protection scan (markers, archives, privacy traces, security tools, permissions):
//   its findings, issues and the malware walk's unreadable folders and files as JSON; those are
//   named on stderr too and the exit status is then 1.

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
#include "CorvaneCore/Foundation/ScanDepths.hpp"
#include "CorvaneCore/Protection/GuardScanner.hpp"

namespace corvane::bench {
namespace {

// The shared depth names read as the malware walk's: balanced is its standard depth.
MalwareScanDepth protectionDepth(const std::string& text) {
    const auto depth = parseVellScanDepth(text);
    if (!depth) throw std::logic_error("protection: --depth is not one of its set");
    switch (*depth) {
    case VellScanDepth::quick: return MalwareScanDepth::quick;
    case VellScanDepth::balanced: return MalwareScanDepth::standard;
    case VellScanDepth::deep: return MalwareScanDepth::deep;
    }
    return MalwareScanDepth::deep;
}

double protectionSecondsSince(std::chrono::steady_clock::time_point started) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

int runProtectionCommand(const CommandArguments& arguments) {
    const auto positional = arguments.operands();
    const std::string homeOption = arguments.value("--home");
    const bool wholeScan = !homeOption.empty();
    if (wholeScan == !positional.empty() || positional.size() > 1) throw UsageError("give either DIR or --home DIR");
    const auto [home, layout, paths] = commandHome(wholeScan ? existingHome(homeOption) : existingFolder(positional.front()));

    MalwareDatabasePayload database = MalwareDatabasePayload::defaultLocalDatabase();
    if (const auto file = arguments.value("--signatures"); !file.empty()) {
        try {
            database = Json::parse(BoundedDataReader::read(file, MalwareDatabaseStore::maximumFileBytes))
                           .get<MalwareDatabasePayload>();
        } catch (const std::exception& error) {
            throw UsageError("unreadable signatures " + file + ": " + error.what());
        }
    }
    MalwareScanDepth depth = MalwareScanDepth::deep;
    if (const auto text = arguments.value("--depth"); !text.empty()) depth = protectionDepth(text);
    GuardScanner scanner(std::move(database));
    scanner.maximumReadThreads =
        static_cast<unsigned>(arguments.wholeNumber("--threads", scanner.maximumReadThreads));

    ScanContext context;
    context.homeDirectory = home;
    context.homeLayout = layout;
    const auto systemRoot = arguments.value("--system-root");
    context.systemRoot = systemRoot.empty() ? std::filesystem::path("/") : existingFolder(systemRoot);
    context.includeSystemPaths = !systemRoot.empty();
    context.maximumTraversalDepth = 12;
    context.now = std::chrono::system_clock::now();

    const auto started = std::chrono::steady_clock::now();
    if (wholeScan) {
        const auto result = scanner.scan(context, depth);
        const double elapsed = protectionSecondsSince(started);
        Json output{{"candidates", result.candidates}, {"issues", result.issues}};
        setByteTextListMember(output, "unreadable", result.unreadablePaths);
        printJson(output);
        for (const auto& path : result.unreadablePaths) reportUnreadable("protection", 1, path);
        std::cerr << "protection (" << toString(depth) << "): " << result.candidates.size() << " findings, "
                  << result.issues.size() << " notices in " << elapsed << " s\n";
        return result.unreadablePaths.empty() ? 0 : 1;
    }

    const auto result = scanner.malwareCandidates(context, MalwareScanOptions::atDepth(depth), {home});
    const double elapsed = protectionSecondsSince(started);
    // (path, signature, member) of a finding; (path, "", "") with the error of an unreadable item.
    using Row = std::tuple<std::string, std::string, std::string, bool>;
    std::vector<Row> rows;
    for (const auto& candidate : result.candidates) {
        const std::string* signature = metadataValue(candidate, "signatureID");
        const std::string* member = metadataValue(candidate, "archiveMember");
        rows.emplace_back(FileSystemUtilities::expandingHomeRelativePath(candidate.path.value_or(""), home).string(),
                          signature ? *signature : "", member ? *member : "", false);
    }
    for (const auto& path : result.unreadablePaths) rows.emplace_back(path, "", "", true);
    std::sort(rows.begin(), rows.end());
    Json output = Json::array();
    for (const auto& [path, signature, member, unreadable] : rows) {
        Json row = Json::object();
        setByteTextMember(row, "path", path);
        if (unreadable) {
            row["error"] = "Permission denied";
        } else {
            row["signatureID"] = signature;
            if (!member.empty()) setByteTextMember(row, "archiveMember", member);
        }
        output.push_back(std::move(row));
    }
    printJson(output);
    for (const auto& path : result.unreadablePaths) reportUnreadable("protection", 1, path);
    // What a cap or a damaged archive left unread; the notice of unreadable items is the line above.
    for (const auto& issue : result.issues) {
        if (issue.message.find(" could not read ") == std::string::npos) std::cerr << "corvane-bench protection: " << issue.message << "\n";
    }
    std::cerr << "protection markers (" << toString(depth) << "): " << result.candidates.size() << " findings, "
              << result.issues.size() << " notices in " << elapsed << " s\n";
    return result.unreadablePaths.empty() ? 0 : 1;
}

const bool protectionRegistered = registerCommand(
    "protection",
    {"[DIR]",
     {textOption("--home", "DIR"), depthOption(), systemRootOption(), textOption("--signatures", "FILE"), threadsOption()},
     "With DIR, the malware markers found in the files below it, all of which are read whatever the depth; "
     "a folder or file that cannot be read is a {path, error} row, named on stderr, and the exit status is 1. "
     "With --home DIR (and no DIR), the whole protection scan of that home, the depth choosing its places."},
    runProtectionCommand);

} // namespace
} // namespace corvane::bench
