/*
 * Turns cumulative interface byte counters into rates by pairing each fresh sample with an earlier
 * one of the same interface. record() reads the file, computes rates against what it read, then
 * merges, prunes and writes back; rates() follows the same calculation but keeps its new samples
 * in the caller's vector instead of the file. Reads go through throughputRead(), which sorts the
 * samples and carries the file's state along, and writes go through throughputWrite(), which needs
 * that state to decide whether the old file must be moved aside first.
 */
#include "CorvaneCore/Monitoring/NetworkThroughputHistory.hpp"

#include <algorithm>
#include <chrono>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/StoreFile.hpp"

namespace corvane {

namespace {

std::uint64_t throughputRequireCount(const Json& json, const char* key) {
    const auto& value = requireMember<Json>(json, key);
    // nlohmann reads non-negative integers as unsigned; anything else is not a byte count.
    if (!value.is_number_unsigned()) throw CorvaneError(std::string("Key \"") + key + "\" is not a byte count.");
    return value.get<std::uint64_t>();
}

std::vector<NetworkThroughputSample> throughputDecode(const Json& json) {
    if (!json.is_array()) throw CorvaneError("The throughput history is not a list.");
    return json.get<std::vector<NetworkThroughputSample>>();
}

// Stable, so samples with equal capture times keep their relative order; record() relies on this
// when it puts fresh samples ahead of stored ones.
void throughputSortNewestFirst(std::vector<NetworkThroughputSample>& samples) {
    std::stable_sort(samples.begin(), samples.end(),
                     [](const auto& a, const auto& b) { return a.capturedAt > b.capturedAt; });
}

double throughputSecondsBetween(Date earlier, Date later) {
    return std::chrono::duration<double>(later - earlier).count();
}

// Sorts after loading, so callers get newest first whatever order the file was in. A document
// without a value keeps its state, which the caller passes on to throughputWrite().
StoreFile::Document<std::vector<NetworkThroughputSample>> throughputRead(const std::filesystem::path& url) {
    auto document = StoreFile::load<std::vector<NetworkThroughputSample>>(url, NetworkThroughputHistoryStore::maximumFileBytes,
                                                                          throughputDecode);
    if (document.value) throughputSortNewestFirst(*document.value);
    return document;
}

void throughputWrite(const std::filesystem::path& url, StoreFile::State previousState,
                     const std::vector<NetworkThroughputSample>& samples) {
    // Encoding comes first: if it throws, the existing file has been neither moved nor replaced.
    // Moving an unusable file aside must in turn precede the write, which would otherwise replace
    // it.
    const std::string bytes = StoreFile::encodeDocument(Json(samples));
    if (previousState == StoreFile::State::unusable) StoreFile::moveAside(url);
    StoreFile::writeAtomically(url, bytes);
}

// Picks the latest sample of the same interface that is strictly earlier than this one, scanning
// the whole list so that its order does not matter. Gives nothing when there is no such sample.
// Example: 1,000 received bytes at the base and 5,000 two seconds later give 2,000 bytes per
// second.
std::optional<NetworkThroughputRate> throughputRate(const NetworkThroughputSample& sample,
                                                    const std::vector<NetworkThroughputSample>& previous) {
    const NetworkThroughputSample* base = nullptr;
    for (const auto& candidate : previous) {
        // A sample with the same capture time is not a base, since the interval would be zero.
        if (candidate.interfaceName != sample.interfaceName || !(candidate.capturedAt < sample.capturedAt)) continue;
        if (base == nullptr || candidate.capturedAt > base->capturedAt) base = &candidate;
    }
    if (base == nullptr) return std::nullopt;
    const double interval = throughputSecondsBetween(base->capturedAt, sample.capturedAt);
    if (!(interval > 0)) return std::nullopt;
    // The counters are unsigned, so subtracting a larger base would wrap round to a huge number.
    // One counter going backwards drops the rate for both directions.
    if (sample.receivedBytes < base->receivedBytes || sample.sentBytes < base->sentBytes) return std::nullopt;
    return NetworkThroughputRate{sample.interfaceName,
                                 sample.displayName,
                                 interval,
                                 static_cast<double>(sample.receivedBytes - base->receivedBytes) / interval,
                                 static_cast<double>(sample.sentBytes - base->sentBytes) / interval,
                                 sample.capturedAt};
}

// Only active interfaces that report both counters give a sample.
std::vector<NetworkThroughputSample> throughputFreshSamples(const std::vector<NetworkInterfaceMetric>& interfaces,
                                                           Date capturedAt) {
    std::vector<NetworkThroughputSample> fresh;
    for (const auto& metric : interfaces) {
        if (!metric.isActive || !metric.receivedBytes || !metric.sentBytes) continue;
        fresh.push_back({metric.name, metric.displayName, capturedAt, *metric.receivedBytes, *metric.sentBytes});
    }
    return fresh;
}

} // namespace

NetworkThroughputHistoryStore NetworkThroughputHistoryStore::agentStore(const std::filesystem::path& url) {
    return {url, 86'400, 2'000};
}

std::vector<NetworkThroughputSample> NetworkThroughputHistoryStore::load() const {
    auto document = throughputRead(url);
    return document.value ? std::move(*document.value) : std::vector<NetworkThroughputSample>{};
}

std::vector<NetworkThroughputRate> NetworkThroughputHistoryStore::record(const std::vector<NetworkInterfaceMetric>& interfaces,
                                                                         Date capturedAt) const {
    const auto fresh = throughputFreshSamples(interfaces, capturedAt);
    auto document = throughputRead(url);
    // Only the value is moved out; document.state is still needed for the write below.
    const std::vector<NetworkThroughputSample> previous =
        document.value ? std::move(*document.value) : std::vector<NetworkThroughputSample>{};

    std::vector<NetworkThroughputRate> rates;
    for (const auto& sample : fresh) {
        if (auto rate = throughputRate(sample, previous)) rates.push_back(std::move(*rate));
    }

    std::vector<NetworkThroughputSample> kept;
    const auto keepRecent = [&](const std::vector<NetworkThroughputSample>& samples) {
        for (const auto& sample : samples) {
            // The age is signed: a sample dated after capturedAt has a negative age and so passes.
            // With a limit of 86,400 seconds, an age of exactly 86,400 is kept and 86,401 is
            // dropped.
            if (throughputSecondsBetween(sample.capturedAt, capturedAt) <= maximumSampleAge) kept.push_back(sample);
        }
    };
    // Fresh samples go in first so that, after the stable sort, they stand before stored samples
    // with the same capture time and are the last of them to be cut by the count limit.
    keepRecent(fresh);
    keepRecent(previous);
    throughputSortNewestFirst(kept);
    // The clamp comes before the conversion, because a negative count cast to std::size_t would
    // become a huge limit and keep everything.
    const auto limit = static_cast<std::size_t>(std::max(0LL, maximumSampleCount));
    if (kept.size() > limit) kept.resize(limit);

    // A failed write throws from here, so the caller receives no rates from that call.
    throughputWrite(url, document.state, kept);
    return rates;
}

// Writes an empty list rather than deleting the file. The read is needed only for the state, so
// that an unusable file is moved aside first.
void NetworkThroughputHistoryStore::clear() const { throughputWrite(url, throughputRead(url).state, {}); }

void to_json(Json& json, const NetworkThroughputSample& sample) {
    json = Json{{"capturedAt", dateJson(sample.capturedAt)},
                {"displayName", sample.displayName},
                {"interfaceName", sample.interfaceName},
                {"receivedBytes", sample.receivedBytes},
                {"sentBytes", sample.sentBytes}};
}

void from_json(const Json& json, NetworkThroughputSample& sample) {
    // The initialisers follow the order of the struct's fields, not that of the JSON keys. They
    // are positional, so reordering the fields means changing this line as well.
    sample = NetworkThroughputSample{requireMember<std::string>(json, "interfaceName"),
                                     requireMember<std::string>(json, "displayName"), requireDate(json, "capturedAt"),
                                     throughputRequireCount(json, "receivedBytes"), throughputRequireCount(json, "sentBytes")};
}

void to_json(Json& json, const NetworkThroughputRate& rate) {
    json = Json{{"interfaceName", rate.interfaceName},
                {"displayName", rate.displayName},
                {"intervalSeconds", rate.intervalSeconds},
                {"receivedBytesPerSecond", rate.receivedBytesPerSecond},
                {"sentBytesPerSecond", rate.sentBytesPerSecond},
                {"calculatedAt", dateJson(rate.calculatedAt)}};
}

std::vector<NetworkThroughputRate> NetworkThroughputHistoryStore::rates(const std::vector<NetworkInterfaceMetric>& interfaces,
                                                                        Date capturedAt,
                                                                        std::vector<NetworkThroughputSample>& unsaved) const {
    const auto fresh = throughputFreshSamples(interfaces, capturedAt);
    auto previous = load();
    // Stored and unsaved samples form one list of candidates; throughputRate() picks the latest
    // earlier one, so appending without sorting is enough.
    previous.insert(previous.end(), unsaved.begin(), unsaved.end());
    std::vector<NetworkThroughputRate> rates;
    for (const auto& sample : fresh) {
        if (auto rate = throughputRate(sample, previous)) rates.push_back(std::move(*rate));
    }
    // Fresh samples join only after the rates are computed, and at the front, so the loop below
    // meets them before older entries of the same interface.
    unsaved.insert(unsaved.begin(), fresh.begin(), fresh.end());
    // Only the newest sample of each interface can ever serve as a base again.
    std::vector<NetworkThroughputSample> newest;
    for (const auto& sample : unsaved) {
        // The first entry met for an interface wins. An interface absent from this call keeps its
        // earlier unsaved sample, and the vector holds at most one entry per interface name.
        const bool seen = std::any_of(newest.begin(), newest.end(),
                                      [&](const auto& kept) { return kept.interfaceName == sample.interfaceName; });
        if (!seen) newest.push_back(sample);
    }
    unsaved = std::move(newest);
    return rates;
}

} // namespace corvane
