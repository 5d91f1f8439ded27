#pragma once

// Turns the rows of one similar-image group, as the scan results list them, into the group the
// compare sheet is built from: the readable files (read without following links, a "~/" path in
// the given home folder) of the rows and of the copy the scan keeps ("recommendedKeepPath",
// never a row itself), each once, in path order, and the first "perceptualHash" among the rows
// that reads as an unsigned 64-bit hexadecimal number (an optional "+", no "0x", at most 16
// significant digits), else 0. Nothing when fewer than two readable files remain. The scan's
// keep choice becomes the sheet's recommendation (its path and reasons). Reads the file system
// once per file; never throws.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "CorvaneCore/Foundation/ScanRecords.hpp"
#include "CorvaneCore/Imaging/SimilarImageAnalysis.hpp"

namespace corvane::app {

struct SimilarImageCompareBridge {
    static std::optional<SimilarImageGroup> group(const std::vector<ScanCandidate>& candidates,
                                                  const std::filesystem::path& homeDirectory);
    // The first row's recorded keeper, as an absolute standardized path, with its reasons and
    // score; nothing when no row records one.
    static std::optional<SimilarImageKeepRecommendation> scanRecommendation(const std::vector<ScanCandidate>& candidates,
                                                                            const std::filesystem::path& homeDirectory);
    static std::optional<std::uint64_t> parsePerceptualHash(std::string_view text);
};

} // namespace corvane::app
