/*
 * Checks that BoundedDataReader returns whole inputs up to a byte limit, refuses larger ones, and
 * cuts instead of refusing when only a prefix is asked for. The same limit is tried on paths and
 * on open descriptors, including pipes, which report no usable size. Refusals by the reader itself
 * arrive as BoundedDataReaderError, while failures from the file system arrive as
 * FileOperationError, and the tests keep the two apart.
 */
#include "CorvaneCore/Foundation/BoundedDataReader.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Support/TempDir.hpp"

namespace corvane {
namespace {

using testing::TempDir;

// Runs the call and hands back the error it threw, so that tests can compare it by value. Any
// other exception type passes through to the test framework.
template <typename F>
BoundedDataReaderError captureReaderError(F&& call) {
    try {
        call();
    } catch (const BoundedDataReaderError& error) {
        return error;
    }
    ADD_FAILURE() << "expected a BoundedDataReaderError";
    // Reached only when nothing was thrown. The failure is already recorded, so the test fails
    // even where the caller expects unreadableInput.
    return BoundedDataReaderError::unreadableInput();
}

std::string pattern(std::size_t size) {
    std::string bytes(size, '\0');
    // 31 is odd, so the low byte runs through 256 different values before it repeats: 7, 38, 69
    // and so on. Lost or shifted bytes therefore show up in a comparison.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 31 + 7);
    return bytes;
}

TEST(BoundedDataReader, RefusesInvalidLimitsInEveryOperation) {
    TempDir dir;
    const auto file = dir.write("f", "abc");
    // INT64_MAX is refused along with zero and the negatives, so the largest valid limit lies
    // below it.
    for (std::int64_t limit : {std::int64_t{0}, std::int64_t{-1}, INT64_MIN, INT64_MAX}) {
        SCOPED_TRACE(limit);
        const auto expected = BoundedDataReaderError::invalidLimit();
        EXPECT_EQ(captureReaderError([&] { BoundedDataReader::read(file, limit); }), expected);
        EXPECT_EQ(captureReaderError([&] { BoundedDataReader::readPrefix(file, limit); }), expected);
        EXPECT_EQ(captureReaderError([&] { BoundedDataReader::read(0, limit); }), expected);
        EXPECT_STREQ(expected.what(), "Input size limit must be greater than zero.");
    }
    // The largest valid limit reads normally.
    EXPECT_EQ(BoundedDataReader::read(file, BoundedDataReader::largestLimit), "abc");
}

// One file size against one limit; fits holds exactly when fileSize <= limit.
struct SizeCase {
    std::size_t fileSize;
    std::int64_t limit;
    bool fits;
};

class BoundedReadSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(BoundedReadSizes, ReadsUpToTheLimitAndRefusesOneByteMore) {
    const auto& c = GetParam();
    TempDir dir;
    const auto content = pattern(c.fileSize);
    const auto file = dir.write("data.bin", content);
    if (c.fits) {
        EXPECT_EQ(BoundedDataReader::read(file, c.limit), content);
    } else {
        const auto error = captureReaderError([&] { BoundedDataReader::read(file, c.limit); });
        EXPECT_EQ(error, BoundedDataReaderError::exceedsMaximumBytes(c.limit));
        EXPECT_EQ(std::string(error.what()),
                  "Input exceeds maximum allowed size of " + std::to_string(c.limit) + " byte(s).");
    }
}

// The pairs sit on either side of the limit: 1024 bytes pass a limit of 1024 and 1025 do not.
// Sizes around 65536 and 200000 repeat this for longer reads.
INSTANTIATE_TEST_SUITE_P(Table, BoundedReadSizes,
                         ::testing::Values(SizeCase{0, 1, true}, SizeCase{1, 1, true}, SizeCase{2, 1, false},
                                           SizeCase{1024, 1024, true}, SizeCase{1025, 1024, false},
                                           SizeCase{200000, 200000, true}, SizeCase{200001, 200000, false},
                                           SizeCase{200000, 1 << 30, true},  // several chunks, far below the cap
                                           SizeCase{65536, 65535, false}, SizeCase{65537, 65536, false}));

TEST(BoundedDataReader, ErrorTextNamesTheLimitInPlainDigits) {
    EXPECT_STREQ(BoundedDataReaderError::exceedsMaximumBytes(1024).what(),
                 "Input exceeds maximum allowed size of 1024 byte(s).");
    EXPECT_STREQ(BoundedDataReaderError::exceedsMaximumBytes(4194304).what(),
                 "Input exceeds maximum allowed size of 4194304 byte(s).");
    // Equality covers the limit as well as the kind of error, which gives the comparisons with
    // exceedsMaximumBytes their force.
    EXPECT_FALSE(BoundedDataReaderError::exceedsMaximumBytes(1) == BoundedDataReaderError::exceedsMaximumBytes(2));
}

TEST(BoundedDataReader, MissingFileIsThePlatformsNotFoundError) {
    TempDir dir;
    try {
        BoundedDataReader::read(dir / "absent.json", 10);
        FAIL() << "expected an error";
    } catch (const FileOperationError& error) {
        EXPECT_TRUE(error.isNotFound());
    }
    EXPECT_THROW(BoundedDataReader::readPrefix(dir / "absent.json", 10), FileOperationError);
}

TEST(BoundedDataReader, AFolderIsAReadErrorNotAnEmptyFile) {
    TempDir dir;
    // On Linux a folder can be opened for reading and only the read itself fails, so that failure
    // must not be taken for end of input.
    EXPECT_THROW(BoundedDataReader::read(dir.mkdir("folder"), 10), FileOperationError);
}

TEST(BoundedDataReader, OversizedInputWithoutASizeIsRefusedWhileReading) {
    // A pipe has no size attribute, so only the chunk loop can notice the excess.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const std::string content = pattern(5000);
    // The 5000 bytes fit in the default Linux pipe buffer, so this write finishes although nobody
    // is reading yet.
    ASSERT_EQ(::write(fds[1], content.data(), content.size()), static_cast<ssize_t>(content.size()));
    ::close(fds[1]);
    EXPECT_EQ(captureReaderError([&] { BoundedDataReader::read(fds[0], 4999); }),
              BoundedDataReaderError::exceedsMaximumBytes(4999));
    // The caller's descriptor stays open after the refusal.
    EXPECT_NE(::fcntl(fds[0], F_GETFD), -1);
    ::close(fds[0]);
}

TEST(BoundedDataReader, DescriptorReadStartsAtTheCurrentPositionAndLeavesItOpen) {
    TempDir dir;
    const auto file = dir.write("f", "0123456789");
    const int fd = ::open(file.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::lseek(fd, 4, SEEK_SET), 4);
    // Six bytes remain after offset 4, exactly the limit, so the read succeeds only if it counts
    // from the current position and not from the file's start.
    EXPECT_EQ(BoundedDataReader::read(fd, 6), "456789");
    EXPECT_NE(::fcntl(fd, F_GETFD), -1);
    ::close(fd);
    EXPECT_EQ(captureReaderError([&] { BoundedDataReader::read(-1, 6); }), BoundedDataReaderError::unreadableInput());
}

TEST(BoundedDataReader, PrefixReturnsAtMostTheLimit) {
    TempDir dir;
    const auto hundred = pattern(100);
    const struct {
        std::string content;
        std::int64_t limit;
        std::string expected;
    } cases[] = {
        {hundred, 8, hundred.substr(0, 8)},
        {"abc", 8, "abc"},
        {"", 8, ""},
        {pattern(70000), 70000, pattern(70000)},
    };
    for (const auto& c : cases) {
        const auto file = dir.write("prefix", c.content);
        EXPECT_EQ(BoundedDataReader::readPrefix(file, c.limit), c.expected);
    }
}

TEST(BoundedDataReader, NamedPipeAtTheLocationDoesNotHang) {
    TempDir dir;
    const auto fifo = dir / "settings.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A plain read-only open of a FIFO blocks until a writer appears. Opened without blocking, a
    // FIFO with no writer reports end of input at once, hence the empty result.
    EXPECT_EQ(BoundedDataReader::read(fifo, 100), "");
}

} // namespace
} // namespace corvane
