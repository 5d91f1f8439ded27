#pragma once

// A private home folder and system root for protection-scan tests, the built-in database's two
// markers, and short ways to read what a scan found.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "CorvaneCore/Foundation/ScanRecords.hpp"
#include "CorvaneCore/Protection/GuardScanner.hpp"
#include "Support/TempDir.hpp"

namespace corvane::testing {

class GuardScannerFixture : public ::testing::Test {
protected:
    TempDir temp;
    std::filesystem::path home = temp.mkdir("home");
    std::filesystem::path systemRoot = temp.mkdir("root");
    std::filesystem::path archiveFolder = temp / "archive-scans";
    MalwareDatabasePayload database = MalwareDatabasePayload::defaultLocalDatabase();
    GuardScanner scanner{database, ArchiveMalwareScanner(archiveFolder)};

    const std::string& eicarMarker() const { return database.signatures[0].marker; }
    const std::string& launcherMarker() const { return database.signatures[1].marker; }

    ScanContext context() const {
        ScanContext context;
        context.homeDirectory = home;
        context.systemRoot = systemRoot;
        context.maximumTraversalDepth = 12;
        context.now = dateFromUnixSeconds(1'798'761'600); // 2027-01-01T00:00:00Z
        return context;
    }

    // Writes a file under the home folder.
    std::filesystem::path write(const std::string& relative, const std::string& contents) const {
        return temp.write("home/" + relative, contents);
    }

    // "path|signatureID" of every malware finding, sorted (walk order is the file system's).
    static std::vector<std::string> malwareFindings(const std::vector<ScanCandidate>& candidates) {
        std::vector<std::string> rows;
        for (const auto& candidate : candidates) {
            if (candidate.kind != CandidateKind::malwareThreat) continue;
            const std::string* signature = metadataValue(candidate, "signatureID");
            rows.push_back(candidate.path.value_or("") + "|" + (signature ? *signature : ""));
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }
};

} // namespace corvane::testing
