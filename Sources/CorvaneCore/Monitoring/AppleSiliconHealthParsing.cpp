// Readings of the platform tools' text: sysctl vm.swapusage, vm_stat and the ps process list.
// Numbers beyond 64 bits saturate; they cannot come from these tools, but a fixture or a broken
// tool must not make a conversion undefined.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Foundation/TextTrimming.hpp"
#include "CorvaneCore/Monitoring/AppleSiliconHealthScanner.hpp"
#include "CorvaneCore/Monitoring/SaturatingConversion.hpp"
#include "CorvaneCore/Platform/LinuxSystemReadings.hpp"

namespace corvane {

namespace {

constexpr std::int64_t kParsingInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kParsingInt64Min = std::numeric_limits<std::int64_t>::min();

std::int64_t parsingSaturatedProduct(std::int64_t value, std::int64_t factor) {
    std::int64_t product = 0;
    if (__builtin_mul_overflow(value, factor, &product)) {
        return (value < 0) != (factor < 0) ? kParsingInt64Min : kParsingInt64Max;
    }
    return product;
}

// Lines at line feeds, empty lines dropped.
std::vector<std::string_view> parsingLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Pieces between any of `separators`, empty pieces dropped.
std::vector<std::string_view> parsingPieces(std::string_view text, std::string_view separators) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of(separators, start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

std::string parsingDigitsOnly(std::string_view text) {
    std::string digits;
    for (const char c : text) {
        if (c >= '0' && c <= '9') digits += c;
    }
    return digits;
}

std::string_view parsingTrimmedBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The value after "Label:" on the first line that begins with the label; 0 when none reads.
std::int64_t parsingVMStatCounter(const std::vector<std::string_view>& lines, std::string_view label) {
    for (const auto line : lines) {
        if (!parsingTrimmedBlanks(line).starts_with(label)) continue;
        auto pieces = parsingPieces(line, ":");
        if (pieces.size() < 2) return 0;
        std::string rest;
        for (std::size_t index = 1; index < pieces.size(); ++index) rest += pieces[index];
        return parseSaturatingInteger(parsingDigitsOnly(rest)).value_or(0);
    }
    return 0;
}

} // namespace

std::int64_t VMStatSnapshot::estimatedSwapWriteBytes() const {
    std::int64_t pages = 0;
    if (__builtin_add_overflow(pageouts, swapouts, &pages)) pages = pageouts < 0 ? 0 : kParsingInt64Max;
    return parsingSaturatedProduct(pageSizeBytes, std::max<std::int64_t>(0, pages));
}

std::int64_t AppleSiliconHealthScanner::parseByteToken(std::string_view token) {
    const std::string trimmed = trimmedWhitespaceAndNewlines(token);
    std::string_view number = trimmed;
    char unit = 'B';
    if (!trimmed.empty()) {
        const char last = trimmed.back();
        if ((last >= 'a' && last <= 'z') || (last >= 'A' && last <= 'Z')) {
            unit = asciiUppercase(last);
            number.remove_suffix(1);
        }
    }
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (number.empty() || end != number.data() + number.size() ||
        (error != std::errc() && error != std::errc::result_out_of_range)) {
        value = 0;
    }
    double factor = 1;
    switch (unit) {
    case 'K': factor = 1024.0; break;
    case 'M': factor = 1048576.0; break;
    case 'G': factor = 1073741824.0; break;
    case 'T': factor = 1099511627776.0; break;
    case 'P': factor = 1125899906842624.0; break;
    default: break;
    }
    return saturatedInt64(value * factor);
}

std::optional<SwapUsageSnapshot> AppleSiliconHealthScanner::parseSwapUsage(std::string_view text) {
    // The first match of: total\s*=\s*([0-9.]+)([KMGTP]?)\s+used\s*=\s*…\s+free\s*=\s*([0-9.]+)([KMGTP]?)
    const auto matchedAt = [&](std::size_t start) -> std::optional<std::string_view> {
        std::size_t at = start;
        const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
        const auto spaces = [&](bool required) {
            const std::size_t from = at;
            while (at < text.size() && isSpace(text[at])) ++at;
            return !required || at > from;
        };
        const auto literal = [&](std::string_view word) {
            if (text.substr(at, word.size()) != word) return false;
            at += word.size();
            return true;
        };
        const auto amount = [&] {
            const std::size_t from = at;
            while (at < text.size() && ((text[at] >= '0' && text[at] <= '9') || text[at] == '.')) ++at;
            if (at == from) return false;
            if (at < text.size() && std::string_view("KMGTP").find(text[at]) != std::string_view::npos) ++at;
            return true;
        };
        const auto labelled = [&](std::string_view label) {
            return literal(label) && spaces(false) && literal("=") && spaces(false) && amount();
        };
        if (labelled("total") && spaces(true) && labelled("used") && spaces(true) && labelled("free")) {
            return text.substr(start, at - start);
        }
        return std::nullopt;
    };
    std::optional<std::string_view> matched;
    for (std::size_t start = text.find("total"); start != std::string_view::npos && !matched;
         start = text.find("total", start + 1)) {
        matched = matchedAt(start);
    }
    if (!matched) return std::nullopt;
    const auto tokens = parsingPieces(*matched, " =");
    const auto valueAfter = [&](std::string_view label) -> std::optional<std::int64_t> {
        const auto found = std::find(tokens.begin(), tokens.end(), label);
        if (found == tokens.end() || found + 1 == tokens.end()) return std::nullopt;
        return parseByteToken(*(found + 1));
    };
    const auto total = valueAfter("total");
    const auto used = valueAfter("used");
    const auto free = valueAfter("free");
    if (!total || !used || !free) return std::nullopt;
    return SwapUsageSnapshot{*total, *used, *free};
}

VMStatSnapshot AppleSiliconHealthScanner::parseVMStat(std::string_view text) {
    const auto lines = parsingLines(text);
    VMStatSnapshot snapshot;
    for (const auto line : lines) {
        if (line.find("page size of") == std::string_view::npos) continue;
        for (const auto word : parsingPieces(line, " ")) {
            if (const auto size = parseSaturatingInteger(parsingDigitsOnly(word))) {
                snapshot.pageSizeBytes = *size;
                break;
            }
        }
        break;
    }
    snapshot.pageouts = parsingVMStatCounter(lines, "Pageouts");
    snapshot.swapouts = parsingVMStatCounter(lines, "Swapouts");
    return snapshot;
}

std::vector<MemoryProcessSnapshot> AppleSiliconHealthScanner::parseMemoryProcesses(std::string_view text) {
    std::vector<MemoryProcessSnapshot> processes;
    for (const auto line : parsingLines(text)) {
        const auto trimmed = parsingTrimmedBlanks(line);
        if (trimmed.empty()) continue;
        const auto words = parsingPieces(trimmed, " ");
        if (words.size() < 3) continue;
        const auto pid = parseSaturatingInteger(words.front());
        const auto kibibytes = parseSaturatingInteger(words.back());
        if (!pid || !kibibytes) continue;
        MemoryProcessSnapshot process;
        process.pid = *pid;
        for (std::size_t index = 1; index + 1 < words.size(); ++index) {
            if (index > 1) process.command += ' ';
            process.command += words[index];
        }
        process.residentBytes = parsingSaturatedProduct(std::max<std::int64_t>(0, *kibibytes), 1024);
        processes.push_back(std::move(process));
    }
    std::stable_sort(processes.begin(), processes.end(),
                     [](const auto& a, const auto& b) { return a.residentBytes > b.residentBytes; });
    return processes;
}

} // namespace corvane
