#pragma once

// How often each guided tool has been launched and when last, in the per-user file
// "tool-usage.json": a JSON array of records, pretty-printed with sorted keys. The store caches
// nothing: every read goes to the file, every counted launch rewrites it atomically.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

// One launched tool. Identity in lists is `toolID` (the tool id's raw value, not checked against
// the catalogue).
struct ToolUsageRecord {
    std::string toolID{};
    std::string displayName{};      // the name at the latest counted launch
    std::int64_t launchCount = 0; // 1 or more as the store writes it; any value is accepted on reading
    Date lastLaunchedAt{};        // whole seconds

    const std::string& id() const { return toolID; }
    bool operator==(const ToolUsageRecord&) const = default;
};

// {"displayName", "lastLaunchedAt", "launchCount", "toolID"}, all required.
void to_json(Json& json, const ToolUsageRecord& record);
void from_json(const Json& json, ToolUsageRecord& record);

class ToolUsageStore {
public:
    // Files larger than this read as no usage.
    static constexpr std::int64_t maximumFileBytes = 524'288;

    explicit ToolUsageStore(std::filesystem::path url) : url_(std::move(url)) {}
    // The app's store: tool-usage.json in the user's support folder.
    static ToolUsageStore forUser(const CorvanePaths& paths) { return ToolUsageStore(paths.defaultToolUsageURL()); }

    const std::filesystem::path& url() const { return url_; }

    // Every record, most launched first, then most recently launched; ties keep their file
    // order. A missing, oversized or undecodable file gives an empty list. Never throws.
    std::vector<ToolUsageRecord> load() const;
    // The first `limit` records of load().
    std::vector<ToolUsageRecord> frequentTools(int limit) const;

    // Counts one launch: the tool's record gets one more launch, the given name and `now`
    // (a first launch appends a record with count 1), and the file is replaced atomically.
    // An existing file that cannot be decoded is first moved aside ("<name>.unreadable-<stamp>")
    // so earlier counts are never silently destroyed. Throws FileOperationError when the folder
    // cannot be created or the file cannot be written; the old file is then left as it was.
    void recordLaunch(std::string_view toolID, std::string_view displayName, Date now) const;

private:
    std::filesystem::path url_{};
};

} // namespace corvane
