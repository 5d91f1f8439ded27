#pragma once

// Turns the rows of one similar-image group, as the scan results list them, into the group the
// compare sheet is built from: the readable files (read without following links, a "~/" path in
// the given home folder) in path order, and the first "perceptualHash" among the rows that reads
// as an unsigned 64-bit hexadecimal number (an optional "+", no "0x", at most 16 significant
// digits), else 0. Nothing when fewer than two similar-image rows or readable files remain.
// Reads the file system once per row; never throws.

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
    static std::optional<std::uint64_t> parsePerceptualHash(std::string_view text);
};

} // namespace corvane::app
