#pragma once

// One of a file's times as the file system keeps it (whole seconds since 1970 and the
// nanoseconds within), or absent. It reads like std::optional<Date> (test, *, reset, convert),
// but holds twelve 4-byte-aligned bytes instead of the 32 of an optional Date: the listing walk
// carries three per file, and a smaller record is a faster walk.

#include <chrono>
#include <cstdint>
#include <optional>

#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

class FileTime {
public:
    FileTime() = default;
    FileTime(std::nullopt_t) {}
    // A Date beyond the 64-bit seconds range (never a file's) is held at its end.
    FileTime(Date date);
    FileTime(const std::optional<Date>& date) : FileTime(date ? FileTime(*date) : FileTime()) {}

    // The time a stat call reports; `nanoseconds` is held within 0...999,999,999.
    static FileTime fromUnix(std::int64_t seconds, std::int64_t nanoseconds);

    explicit operator bool() const { return nanoseconds_ != kAbsent; }
    bool has_value() const { return nanoseconds_ != kAbsent; }
    // Only when present, as with std::optional.
    Date operator*() const {
        const auto seconds = static_cast<std::int64_t>((static_cast<std::uint64_t>(secondsHigh_) << 32) | secondsLow_);
        return Date(Date::duration(static_cast<DateTicks>(seconds) * 1'000'000'000 + nanoseconds_));
    }
    // Nanoseconds since 1970 (negative before it); only when present.
    std::int64_t unixNanoseconds() const {
        return std::chrono::duration_cast<std::chrono::nanoseconds>((**this).time_since_epoch()).count();
    }
    void reset() { *this = FileTime(); }
    operator std::optional<Date>() const { return has_value() ? std::optional<Date>(**this) : std::nullopt; }

    bool operator==(const FileTime&) const = default;

private:
    static constexpr std::uint32_t kAbsent = 0xFFFF'FFFF;
    // The seconds split in two halves keep the record at 4-byte alignment.
    std::uint32_t secondsLow_ = 0;
    std::uint32_t secondsHigh_ = 0;
    std::uint32_t nanoseconds_ = kAbsent;
};

} // namespace corvane
