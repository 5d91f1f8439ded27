/*
 * Derives the monitor screen's texts, tiles and cards from one snapshot of the engine's values.
 * present() is the main path: it fills the header and status row, picks a value or a waiting text
 * for each tile, then has cardInputs() pair the series with their cards and passes them to
 * MonitorGraphCardPresenter. The functions keep no state between calls, so a change in the input
 * shows only after present() runs again. The smaller helpers can be called on their own.
 */
#include "CorvaneApp/MonitorScreen/MonitorScreenPresenter.hpp"

#include <algorithm>

#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Foundation/CorvaneModule.hpp"
#include "CorvaneCore/Foundation/PlatformTerms.hpp"

namespace corvane::app {
namespace {

// The clamp turns a negative reading into 0 before formatting. The template argument is spelled
// out because a plain 0 is an int and would not deduce to the same type as the 64-bit count.
std::string monitorBytes(std::int64_t bytes) { return formatBinaryByteCount(std::max<std::int64_t>(0, bytes)); }

// A kind the engine has not published gives an empty series, so its card is still built. The
// result is a copy, which lets the card input outlive the screen input.
std::vector<MonitorSample> monitorSeries(const MonitorScreenInput& input, MonitorMetricKind kind) {
    const auto found = input.series.find(kind);
    return found == input.series.end() ? std::vector<MonitorSample>{} : found->second;
}

} // namespace

namespace MonitorScreenPresenter {

std::string timeWindowLabel(const MonitorScreenInput& input) {
    std::vector<const std::vector<MonitorSample>*> all;
    // Binding by reference matters: the stored addresses must point at the vectors inside the
    // input, not at a loop copy that dies after each pass. The pointers are used only within this
    // call.
    for (const auto& [kind, samples] : input.series) all.push_back(&samples);
    const double covered = MonitorGraphCardPresenter::coveredSeconds(all);
    const std::string every = "Every " + std::to_string(kMonitorIntervalSeconds) + " s";
    // With no time covered, the "last …" part is dropped and only the interval remains.
    return covered > 0 ? every + " · last " + MonitorGraphCardPresenter::spanText(covered) : every;
}

std::string capitalisedWords(std::string_view text) {
    std::string result(text);
    bool wordStart = true;
    for (char& c : result) {
        if (wordStart) c = asciiUppercase(c);
        // Only a space starts a new word, and other letters keep their case: "very-hot cpu"
        // becomes "Very-hot Cpu".
        wordStart = c == ' ';
    }
    return result;
}

// Matches the raw lower-case state exactly, so it must be given the text before
// capitalisedWords(): "Nominal" would fall through to "brand", as does the "—" that stands before
// the first reading.
std::string thermalAccent(std::string_view thermalState) {
    if (thermalState == "nominal") return "mint";
    if (thermalState == "fair") return "energy";
    if (thermalState == "serious" || thermalState == "critical") return "danger";
    return "brand";
}

std::string batteryValue(const std::optional<BatteryMetric>& battery) {
    // No reading yet and a reading without a percentage both show a dash; batteryDetail() tells
    // the two apart.
    if (!battery || !battery->percent) return "—";
    return std::to_string(*battery->percent) + "%";
}

// The Mac's memory is the chip's shared (unified) memory; a PC's is just its installed memory.
static std::string physicalMemoryWord(HomeLayoutKind layout) { return layout == HomeLayoutKind::freedesktop ? "" : " unified"; }

// The order of the checks carries the meaning: no metric means still waiting, a metric without a
// percentage means a machine without a battery. Only then is the power source shown.
std::string batteryDetail(const std::optional<BatteryMetric>& battery, HomeLayoutKind layout) {
    if (!battery) return "Reading power source…";
    if (!battery->percent) return "No battery on " + std::string(PlatformTerms(layout)[PlatformTerm::thisMac]);
    // An unknown charging state counts as not charging, which leaves the power source alone.
    if (battery->isCharging.value_or(false)) return "Charging · " + battery->powerSource;
    return battery->powerSource;
}

// One collecting flag is shared by the four cards and follows the longest series. With two CPU
// samples and no swap samples, longest is 2 and collecting is false for swap too, so a metric that
// never reports does not keep its card waiting.
std::vector<MonitorGraphCardInput> cardInputs(const MonitorScreenInput& input) {
    std::size_t longest = 0;
    for (const auto& [kind, samples] : input.series) longest = std::max(longest, samples.size());
    const bool collecting = longest < 2;
    using K = MonitorMetricKind;
    const std::string machine(PlatformTerms(input.layout)[PlatformTerm::thisMac]);
    // The percent cards pass 100.0 and no message of their own; the byte cards pass no such number
    // but do pass a message. Receive and send sit in one card as two series.
    return {
        {"Memory pressure", {{K::memoryPressurePercent, monitorSeries(input, K::memoryPressurePercent), "brand"}}, 100.0,
         std::nullopt, collecting},
        {"CPU load", {{K::cpuLoadPercent, monitorSeries(input, K::cpuLoadPercent), "mint"}}, 100.0, std::nullopt,
         collecting},
        {"Swap used", {{K::swapUsedBytes, monitorSeries(input, K::swapUsedBytes), "sky"}}, std::nullopt,
         "Swap usage is not reported by " + machine + " right now.", collecting},
        {"Network throughput",
         {{K::networkReceiveBytesPerSecond, monitorSeries(input, K::networkReceiveBytesPerSecond), "sky"},
          {K::networkSendBytesPerSecond, monitorSeries(input, K::networkSendBytesPerSecond), "mint"}},
         std::nullopt,
         "No active network interface is reporting byte counters.",
         collecting},
    };
}

MonitorScreenPresentation present(const MonitorScreenInput& input) {
    const std::string machine(PlatformTerms(input.layout)[PlatformTerm::thisMac]);
    MonitorScreenPresentation p;
    p.eyebrow = "Live vitals";
    p.title = std::string(title(CorvaneModule::monitor));
    p.summary = "Live memory, CPU, swap, and network graphs with thermal, battery, and disk vitals.";

    // The button names what a press will do, while the pill further down names the present state:
    // when paused they read "Resume" and "Paused".
    p.pauseSymbol = input.isPaused ? "play.fill" : "pause.fill";
    p.pauseText = input.isPaused ? "Resume" : "Pause";
    p.pauseAccessibilityLabel = input.isPaused ? "Resume live sampling" : "Pause live sampling";
    p.pauseAccessibilityHint = input.isPaused ? "Restarts the read-only monitor timer."
                                              : "Freezes the graphs; nothing else on " + machine + " is affected.";

    p.readOnlyText = "Read-only — nothing on " + machine + " is changed";
    p.readOnlyAccessibilityLabel = "Read-only";
    p.readOnlyAccessibilityValue = "Nothing on " + machine + " is changed";
    p.livePillText = input.isPaused ? "Paused" : "Live";
    p.livePillTone = input.isPaused ? "energy" : "brand";
    p.windowLabel = timeWindowLabel(input);
    if (input.lastUpdated) {
        p.updatedText = "Updated " + LocaleFormatters(input.localeIdentifier, input.formatting).timeOnly(*input.lastUpdated);
    }

    p.vitalsEyebrow = "Vitals";
    p.vitalsTitle = "Thermal, battery, memory & disk";
    // A physical size of 0 or less counts as unknown, so the tile shows its waiting text instead
    // of "of" a zero size. The presence test comes first because the value is dereferenced after
    // it.
    const bool knowsPhysical = input.memoryPhysicalBytes && *input.memoryPhysicalBytes >= 1;
    // The home's disk reads in the file style, as on Silicon Health and every other screen; memory,
    // swap and rates stay in binary units, labelled as such.
    const LocaleFormatters formatters(input.localeIdentifier, input.formatting);
    // Holds the formatters by reference, so it must not be kept beyond this call.
    const auto diskBytes = [&formatters](std::int64_t bytes) { return formatters.fileSize(std::max<std::int64_t>(0, bytes)); };
    // Value and detail are decided separately: if the used bytes are missing but the physical size
    // is known, the memory tile shows "—" above the "of …" text.
    p.tiles = {
        {"Thermal state", capitalisedWords(input.thermalState), "Processor thermal pressure", "thermometer.medium",
         thermalAccent(input.thermalState)},
        {"Battery", batteryValue(input.battery), batteryDetail(input.battery, input.layout), "battery.75percent", "mint"},
        {"Memory used", input.memoryUsedBytes ? monitorBytes(*input.memoryUsedBytes) : "—",
         knowsPhysical ? "of " + monitorBytes(*input.memoryPhysicalBytes) + physicalMemoryWord(input.layout)
                       : "Reading memory…", "memorychip",
         "brand"},
        {"Storage free", input.storage ? diskBytes(input.storage->availableBytes) : "—",
         input.storage ? "free of " + diskBytes(input.storage->totalBytes) + " on " +
                             (input.storageVolume.empty() ? input.storage->mountPath : input.storageVolume)
                       : "Reading the home's disk…",
         "externaldrive",
         "sky"},
    };

    p.graphsEyebrow = "Live graphs";
    p.graphsTitle = "Pressure & throughput";
    p.graphsTrailing = input.isPaused ? "Sampling paused" : "Sampling live";
    // The inputs are stored before the cards are made from them, in the same order, so a card and
    // its input share an index.
    p.cardInputs = cardInputs(input);
    for (const auto& card : p.cardInputs) p.cards.push_back(MonitorGraphCardPresenter::present(card));
    return p;
}

} // namespace MonitorScreenPresenter

} // namespace corvane::app
