#include <gtest/gtest.h>

#include <optional>

#include "CorvaneCore/Foundation/FileMetadata.hpp"
#include "CorvaneCore/Foundation/FileTime.hpp"

namespace corvane {
namespace {

Date dateAt(DateTicks nanoseconds) { return Date(Date::duration(nanoseconds)); }

TEST(FileTime, HoldsEveryFileTimeExactlyAndReadsLikeAnOptionalDate) {
    const DateTicks second = 1'000'000'000;
    // Before and after 1970, whole and fractional, the ends of the range a file system reports.
    for (const DateTicks ticks : {DateTicks{0}, DateTicks{1}, -DateTicks{1}, 1'766'000'000 * second + 123'456'789,
                                  -5 * second - 1, -62'167'219'200 * second, 253'402'300'799 * second + 999'999'999}) {
        const FileTime time(dateAt(ticks));
        ASSERT_TRUE(time) << static_cast<long long>(ticks);
        EXPECT_EQ(*time, dateAt(ticks)) << static_cast<long long>(ticks);
        EXPECT_EQ(std::optional<Date>(time), std::optional<Date>(dateAt(ticks)));
    }
    FileTime absent;
    EXPECT_FALSE(absent);
    EXPECT_EQ(std::optional<Date>(absent), std::nullopt);
    FileTime present(dateAt(5));
    present.reset();
    EXPECT_EQ(present, absent); // an absent time compares equal whatever it held before
    EXPECT_EQ(FileTime(std::optional<Date>()), absent);
    EXPECT_EQ(FileTime::fromUnix(-1, 2'000'000'000), FileTime(dateAt(-1))); // nanoseconds held in range
}

TEST(FileTime, KeepsTheFileRecordAsSmallAsItsFields) {
    // Three times, a link count and two identity numbers beside the path and two sizes: the walk
    // carries one per file, so a larger record is a slower walk.
    EXPECT_EQ(sizeof(FileTime), 12u);
    EXPECT_LE(sizeof(FileMetadata), sizeof(std::filesystem::path) + 80);
}

} // namespace
} // namespace corvane
