#pragma once

// One file against the malware signature database, for the real-time watch.
//
// RealtimeFileScanning is the capability the real-time controller holds (tests give it an
// in-memory variant). GuardSignatureFileScanner reads what the on-demand scan reads, by the one
// rule of MalwareFileRule (names at quick depth, first bytes; autostart entries and units too),
// and matches with the protection scanner's own marker rule and database (the shared, verified
// one). An archive, known by its bytes, goes through the protection scanner's archive path, with
// its caps; any other file is matched with this scanner's own: a file whose allocated size is
// over maximumFileSizeBytes is not read, and of the others only the first maximumReadBytes are.
// A link, a folder or a vanished file gives no finding; only a failed read throws (the bounded
// reader's error). Findings propose quarantine, in database
// order, one per matching signature; whether to scan at all is the controller's decision, so
// the edition flag of the protection scanner is not looked at.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane {

class GuardScanner;

class RealtimeFileScanning {
public:
    virtual ~RealtimeFileScanning() = default;
    virtual std::string databaseVersion() const = 0;
    virtual std::vector<ScanCandidate> scan(const std::filesystem::path& file, const std::filesystem::path& home) const = 0;
};

class GuardSignatureFileScanner final : public RealtimeFileScanning {
public:
    static constexpr std::int64_t defaultMaximumFileSizeBytes = 26'214'400;
    static constexpr std::int64_t defaultMaximumReadBytes = 1'048'576;
    static constexpr const char* findingReason =
        "Real-time signature watch matched a malware marker in this file. Corvane proposes quarantine only; removal "
        "always requires confirmation.";

    explicit GuardSignatureFileScanner(std::shared_ptr<const GuardScanner> guardScanner,
                                       std::int64_t maximumFileSizeBytes = defaultMaximumFileSizeBytes,
                                       std::int64_t maximumReadBytes = defaultMaximumReadBytes);

    const GuardScanner& guardScanner() const { return *guardScanner_; }
    std::int64_t maximumFileSizeBytes() const { return maximumFileSizeBytes_; }
    std::int64_t maximumReadBytes() const { return maximumReadBytes_; }

    std::string databaseVersion() const override;
    std::vector<ScanCandidate> scan(const std::filesystem::path& file, const std::filesystem::path& home) const override;

private:
    std::shared_ptr<const GuardScanner> guardScanner_;
    std::int64_t maximumFileSizeBytes_;
    std::int64_t maximumReadBytes_;
};

} // namespace corvane
