#pragma once

// Fixture trees for the tune scanner's tests: a home folder and a system root side by side in one
// temporary folder, launch property lists and application bundles written as XML property lists,
// and a scanner that sees a fixed set of running names and fixed signature answers.

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CorvaneCore/Cleanup/TuneScanner.hpp"
#include "Support/TempDir.hpp"
#include "Cleanup/CleanupFixtures.hpp"

namespace corvane::testing {

// The body of a dictionary property list around the given entries.
inline std::string plistXml(const std::string& entries) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n<dict>\n" +
           entries + "</dict>\n</plist>\n";
}

inline std::string key(const std::string& name, const std::string& value) {
    return "<key>" + name + "</key><string>" + value + "</string>\n";
}

inline std::string arguments(const std::vector<std::string>& values) {
    std::string out = "<key>ProgramArguments</key><array>";
    for (const auto& value : values) out += "<string>" + value + "</string>";
    return out + "</array>\n";
}

class TuneTree {
public:
    TuneTree() {
        temp.mkdir("home");
        temp.mkdir("root");
    }

    std::filesystem::path home() const { return temp / "home"; }
    std::filesystem::path root() const { return temp / "root"; }

    std::filesystem::path writeHome(const std::string& relative, const std::string& contents = {}) const {
        return temp.write("home/" + relative, contents);
    }
    std::filesystem::path writeRoot(const std::string& relative, const std::string& contents = {}) const {
        return temp.write("root/" + relative, contents);
    }

    // An application bundle with an Info.plist naming the identifier (none: no Info.plist).
    std::filesystem::path app(const std::filesystem::path& bundle, const std::string& identifier = {}) const {
        std::filesystem::create_directories(bundle / "Contents" / "MacOS");
        if (!identifier.empty()) {
            std::ofstream(bundle / "Contents" / "Info.plist") << plistXml(key("CFBundleIdentifier", identifier));
        }
        std::ofstream(bundle / "Contents" / "MacOS" / "main") << "binary";
        return bundle;
    }

    ScanContext context(int depth = 12, bool includeSystemPaths = false) const {
        return makeContext(home(), root(), depth, includeSystemPaths);
    }

    TempDir temp;
};

inline TuneScanner tuneScanner(std::set<std::string> runningNames = {},
                               std::map<std::filesystem::path, CodeSignatureStatus> signatures = {},
                               bool maintenanceToolsExist = true) {
    TuneScanner scanner(std::move(runningNames));
    scanner.codeSignatureChecker = std::make_shared<FixedCodeSignatureChecker>(std::move(signatures));
    scanner.maintenanceToolExists = [maintenanceToolsExist](const std::string&) { return maintenanceToolsExist; };
    return scanner;
}

inline std::vector<ScanCandidate> ofKind(const std::vector<ScanCandidate>& candidates,
                                         std::set<CandidateKind> kinds) {
    std::vector<ScanCandidate> out;
    for (const auto& candidate : candidates) {
        if (kinds.count(candidate.kind)) out.push_back(candidate);
    }
    return out;
}

inline std::vector<std::string> displayNames(const std::vector<ScanCandidate>& candidates) {
    std::vector<std::string> names;
    for (const auto& candidate : candidates) names.push_back(candidate.displayName);
    return names;
}

} // namespace corvane::testing
