#include "CorvaneCore/Monitoring/SwapHealthTrend.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/JsonIntegers.hpp"
#include "CorvaneCore/Foundation/StoreFile.hpp"
#include "CorvaneCore/Monitoring/SaturatingConversion.hpp"

namespace corvane {

namespace {

SwapHealthBaseline decodeSwapBaseline(const Json& json) { return json.get<SwapHealthBaseline>(); }

std::vector<SwapHealthTrendSample> decodeSwapTrendSamples(const Json& json) {
    if (!json.is_array()) throw CorvaneError("The swap trend is not a list.");
    std::vector<SwapHealthTrendSample> samples;
    samples.reserve(json.size());
    for (const auto& element : json) samples.push_back(element.get<SwapHealthTrendSample>());
    return samples;
}

// Renames a present but unreadable file aside, so that replacing it never destroys it.
void swapTrendMoveAsideIfUnusable(StoreFile::State state, const std::filesystem::path& url) {
    if (state == StoreFile::State::unusable) StoreFile::moveAside(url);
}

} // namespace

double secondsBetween(Date from, Date to) {
    const auto nanoseconds = (to - from).count();
    return static_cast<double>(nanoseconds) / 1e9;
}

std::int64_t SwapHealthDelta::writeBytesPerHour() const {
    if (!(intervalSeconds > 0)) return 0;
    return std::max<std::int64_t>(0, saturatedInt64(static_cast<double>(writeBytes) / intervalSeconds * 3600.0));
}

void to_json(Json& json, const SwapHealthBaseline& baseline) {
    json = Json{{"collectedAt", dateJson(baseline.collectedAt)},
                {"pageouts", baseline.pageouts},
                {"swapouts", baseline.swapouts},
                {"estimatedSwapWriteBytes", baseline.estimatedSwapWriteBytes}};
}

void from_json(const Json& json, SwapHealthBaseline& baseline) {
    baseline.collectedAt = requireDate(json, "collectedAt");
    baseline.pageouts = requireInt64(json, "pageouts");
    baseline.swapouts = requireInt64(json, "swapouts");
    baseline.estimatedSwapWriteBytes = requireInt64(json, "estimatedSwapWriteBytes");
}

void to_json(Json& json, const SwapHealthTrendSample& sample) {
    json = Json{{"collectedAt", dateJson(sample.collectedAt)},
                {"swapUsedBytes", sample.swapUsedBytes},
                {"swapTotalBytes", sample.swapTotalBytes},
                {"pageouts", sample.pageouts},
                {"swapouts", sample.swapouts},
                {"estimatedSwapWriteBytes", sample.estimatedSwapWriteBytes}};
}

void from_json(const Json& json, SwapHealthTrendSample& sample) {
    sample.collectedAt = requireDate(json, "collectedAt");
    sample.swapUsedBytes = requireInt64(json, "swapUsedBytes");
    sample.swapTotalBytes = requireInt64(json, "swapTotalBytes");
    sample.pageouts = requireInt64(json, "pageouts");
    sample.swapouts = requireInt64(json, "swapouts");
    sample.estimatedSwapWriteBytes = requireInt64(json, "estimatedSwapWriteBytes");
}

std::optional<SwapHealthBaseline> SwapHealthBaselineStore::load() const {
    return StoreFile::load<SwapHealthBaseline>(url, swapHealthStoreMaximumBytes, decodeSwapBaseline).value;
}

void SwapHealthBaselineStore::save(const SwapHealthBaseline& baseline) const {
    const std::string bytes = StoreFile::encodeDocument(Json(baseline));
    const auto existing = StoreFile::load<SwapHealthBaseline>(url, swapHealthStoreMaximumBytes, decodeSwapBaseline);
    swapTrendMoveAsideIfUnusable(existing.state, url);
    StoreFile::writeAtomically(url, bytes);
}

std::vector<SwapHealthTrendSample> SwapHealthTrendStore::load() const {
    auto document =
        StoreFile::load<std::vector<SwapHealthTrendSample>>(url, swapHealthStoreMaximumBytes, decodeSwapTrendSamples);
    return document.value ? std::move(*document.value) : std::vector<SwapHealthTrendSample>{};
}

void SwapHealthTrendStore::save(const std::vector<SwapHealthTrendSample>& samples) const {
    const std::string bytes = StoreFile::encodeDocument(Json(samples));
    const auto existing =
        StoreFile::load<std::vector<SwapHealthTrendSample>>(url, swapHealthStoreMaximumBytes, decodeSwapTrendSamples);
    swapTrendMoveAsideIfUnusable(existing.state, url);
    StoreFile::writeAtomically(url, bytes);
}

std::vector<SwapHealthTrendSample> SwapHealthTrendStore::pruned(std::vector<SwapHealthTrendSample> samples,
                                                                Date now) const {
    std::stable_sort(samples.begin(), samples.end(),
                     [](const auto& a, const auto& b) { return a.collectedAt < b.collectedAt; });
    if (retentionInterval > 0) {
        std::erase_if(samples, [&](const SwapHealthTrendSample& sample) {
            return secondsBetween(sample.collectedAt, now) > retentionInterval;
        });
    }
    if (maxSamples > 0 && static_cast<std::int64_t>(samples.size()) > maxSamples) {
        samples.erase(samples.begin(), samples.end() - maxSamples);
    }
    return samples;
}

std::vector<SwapHealthTrendSample> SwapHealthTrendStore::append(const SwapHealthTrendSample& sample) const {
    StoreFileLock lock(url);
    auto document =
        StoreFile::load<std::vector<SwapHealthTrendSample>>(url, swapHealthStoreMaximumBytes, decodeSwapTrendSamples);
    auto samples = document.value ? std::move(*document.value) : std::vector<SwapHealthTrendSample>{};
    samples.push_back(sample);
    samples = pruned(std::move(samples), sample.collectedAt);
    const std::string bytes = StoreFile::encodeDocument(Json(samples));
    swapTrendMoveAsideIfUnusable(document.state, url);
    StoreFile::writeAtomically(url, bytes);
    return samples;
}

} // namespace corvane
