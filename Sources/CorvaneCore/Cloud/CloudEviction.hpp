#pragma once

// Removing the downloaded local copy of a cloud file while its original stays with the provider.
// Acts on one cloudFile finding of the cloud scan, and only when the finding's metadata shows that
// the provider holds the original ("cloudState" locallyCached or fullySynced) and does not deny an
// eviction. Follows the executors' conventions: never throws, a refusal is `skipped` with its
// sentence, a system failure is `failed`, and a dry run runs every check and changes nothing.
//
// The eviction itself goes through a CloudItemEvicting. Linux has no system-wide "free up space"
// operation for synced files, so its evictor is unavailable: a candidate that passes every check
// then ends `failed` with unavailableMessage, dry run included, and is never reported as evicted.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneCore/Foundation/ActionExecution.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane {

struct CloudEvictionResult {
    ScanCandidate candidate; // the candidate handed in, unchanged
    ActionExecutionStatus status = ActionExecutionStatus::skipped;
    std::string message;

    bool operator==(const CloudEvictionResult&) const = default;
};

// Keys "candidate", "status", "message", all required.
void to_json(Json& json, const CloudEvictionResult& result);
void from_json(const Json& json, CloudEvictionResult& result);

class CloudItemEvicting {
public:
    virtual ~CloudItemEvicting() = default;
    // Whether this system can evict synced items at all.
    virtual bool isAvailable() const = 0;
    // Evicts the item; none on success, else the sentence describing the failure.
    virtual std::optional<std::string> evict(const std::filesystem::path& item) const = 0;
};

// Linux: not available.
class LinuxCloudItemEvictor final : public CloudItemEvicting {
public:
    bool isAvailable() const override { return false; }
    std::optional<std::string> evict(const std::filesystem::path& item) const override;
    static const LinuxCloudItemEvictor& shared();
};

// Test variant: available, records each item asked for and answers `failure` when set.
class RecordingCloudItemEvictor final : public CloudItemEvicting {
public:
    std::optional<std::string> failure;
    bool isAvailable() const override { return true; }
    std::optional<std::string> evict(const std::filesystem::path& item) const override;
    const std::vector<std::filesystem::path>& evictedItems() const { return evicted_; }

private:
    mutable std::vector<std::filesystem::path> evicted_;
};

class CloudEvictionService {
public:
    static constexpr const char* unavailableMessage = "Evicting local copies of cloud files is not available on this system.";

    // `evictor` must outlive the service.
    explicit CloudEvictionService(std::filesystem::path homeDirectory,
                                  const CloudItemEvicting& evictor = LinuxCloudItemEvictor::shared());

    // Goes on when dryRun or confirmed is true; a dry run never changes anything.
    CloudEvictionResult evictLocalCopy(const ScanCandidate& candidate, bool dryRun, bool confirmed) const;

private:
    std::filesystem::path homeDirectory_;
    std::filesystem::path resolvedHome_;
    const CloudItemEvicting* evictor_;
};

} // namespace corvane
