#pragma once

// The one record the app hands to the desktop widget: health score, reclaimed space, up to five
// module rows, the next scheduled run, a memory-pressure level and three storage numbers.
//
// The score is the one the app shows, and only once it has one: before any scan the record has no
// "healthScore" at all, so the widget shows no score rather than a 100 nothing has earned. A file
// with a score reads as before.
//
// The app always builds it through make() (the normalising constructor): dates cut to whole
// seconds, negative byte counts to 0, a score clamped to 0...100, at most five rows. Decoding a
// file does NOT normalise: the values stand as written and isValidForDisplay() is their only guard,
// so a hand-edited or foreign file is refused rather than silently repaired.
//
// The file form is our own: one line, keys sorted at every level, "/" written as "\/", dates as
// whole-second UTC "Z" text, absent optional fields left out (never null).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

enum class WidgetMemoryPressureLevel { normal, elevated, critical };

std::string_view toString(WidgetMemoryPressureLevel level);
std::optional<WidgetMemoryPressureLevel> parseWidgetMemoryPressureLevel(std::string_view rawValue);
// Exact comparison (case matters): "serious" is elevated, "critical" critical, anything else normal.
WidgetMemoryPressureLevel widgetMemoryPressureLevelFromThermalState(std::string_view thermalState);

struct WidgetModuleStatus {
    std::string id;  // a module's raw value; the widget links "corvane://module/<id>"
    std::string title;
    std::optional<std::string> detail;
    std::optional<std::int64_t> reclaimedBytes;

    bool operator==(const WidgetModuleStatus&) const = default;
};

struct WidgetSnapshot {
    static constexpr std::int64_t currentSchemaVersion = 1;
    static constexpr std::size_t moduleStatusLimit = 5;

    std::int64_t schemaVersion = currentSchemaVersion;
    Date generatedAt{};
    std::int64_t reclaimedSpaceBytes = 0;
    std::optional<std::int64_t> healthScore;  // none until the app has a score
    std::vector<WidgetModuleStatus> moduleStatuses;
    std::optional<Date> nextScheduledRunAt;
    WidgetMemoryPressureLevel memoryPressureLevel = WidgetMemoryPressureLevel::normal;
    // What the user can still write (the volume's available bytes), the volume's size, and what
    // is used (size less every free block, as `df` counts it; absent in files written before it).
    std::optional<std::int64_t> storageFreeBytes;
    std::optional<std::int64_t> storageTotalBytes;
    std::optional<std::int64_t> storageUsedBytes;

    // The normalising constructor every writer goes through.
    static WidgetSnapshot make(Date generatedAt, std::int64_t reclaimedSpaceBytes, std::optional<std::int64_t> healthScore,
                               std::vector<WidgetModuleStatus> moduleStatuses = {},
                               std::optional<Date> nextScheduledRunAt = std::nullopt,
                               WidgetMemoryPressureLevel memoryPressureLevel = WidgetMemoryPressureLevel::normal,
                               std::optional<std::int64_t> storageFreeBytes = std::nullopt,
                               std::optional<std::int64_t> storageTotalBytes = std::nullopt,
                               std::int64_t schemaVersion = currentSchemaVersion,
                               std::optional<std::int64_t> storageUsedBytes = std::nullopt);

    // Schema 1, no score or one in 0...100, reclaimed bytes not negative, at most five rows, and
    // free bytes not negative when a total is present. Dates and texts are not examined.
    bool isValidForDisplay() const;

    // Throws WidgetSnapshotCodingError (a date outside the years 0000-9999, text that is not UTF-8).
    static std::string encodeJSON(const WidgetSnapshot& snapshot);
    // Throws WidgetSnapshotCodingError for text that is not this form: a required key missing or of
    // the wrong type, a fractional score, a date with fractional seconds, an unknown level. Keys
    // outside the form are ignored.
    static WidgetSnapshot decodeJSON(std::string_view bytes);

    bool operator==(const WidgetSnapshot&) const = default;
};

class WidgetSnapshotCodingError : public CorvaneError {
public:
    using CorvaneError::CorvaneError;
};

} // namespace corvane
