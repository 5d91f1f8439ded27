#pragma once

// The monitor screen's texts from the live engine's published values: the page header with its
// pause button, the status row (read-only badge, Live or Paused, the sampling window, the time of
// the last reading), the four vitals tiles and the four graph cards. Built once per published
// change; the graph geometry for a canvas size comes from MonitorGraphCardPresenter::plot of the
// card inputs kept here.
//
// Byte values use the 1024-based count (KB to TB) of the value clamped at 0. Before the first
// reading every tile reads "—" with its waiting text; every card is "collecting" while no metric
// holds two samples.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneApp/MonitorScreen/MonitorGraphCardPresenter.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/Foundation/LocaleFormatters.hpp"
#include "CorvaneCore/Foundation/SystemSnapshot.hpp"

namespace corvane::app {

// What the engine publishes.
struct MonitorScreenInput {
    bool isPaused = false;
    std::optional<Date> lastUpdated;
    std::map<MonitorMetricKind, std::vector<MonitorSample>> series;
    std::string thermalState = "—";
    std::optional<BatteryMetric> battery;
    std::optional<StorageMetric> storage;  // the volume that holds the home
    // That volume's name as every program shows it (its label, else its mount point); empty: the
    // reading's mount point.
    std::string storageVolume;
    std::optional<std::int64_t> memoryUsedBytes;
    std::optional<std::int64_t> memoryPhysicalBytes;
    // The locale and zone of the "Updated" time; the layout names the machine ("this Mac").
    std::string localeIdentifier;
    FormattingEnvironment formatting;
    HomeLayoutKind layout = HomeLayoutKind::macOS;
};

struct MonitorVitalsTile {
    std::string label;
    std::string value;
    std::string detail;
    std::string icon;
    std::string accent;  // palette token name
    bool operator==(const MonitorVitalsTile&) const = default;
};

struct MonitorScreenPresentation {
    std::string eyebrow;
    std::string title;
    std::string summary;

    std::string pauseSymbol;
    std::string pauseText;
    std::string pauseAccessibilityLabel;
    std::string pauseAccessibilityHint;

    std::string readOnlyText;
    std::string readOnlyAccessibilityLabel;
    std::string readOnlyAccessibilityValue;
    std::string livePillText;
    std::string livePillTone;
    std::string windowLabel;
    std::string updatedText;  // empty before the first reading

    std::string vitalsEyebrow;
    std::string vitalsTitle;
    std::vector<MonitorVitalsTile> tiles;

    std::string graphsEyebrow;
    std::string graphsTitle;
    std::string graphsTrailing;
    std::vector<MonitorGraphCardInput> cardInputs;
    std::vector<MonitorGraphCardPresentation> cards;
};

namespace MonitorScreenPresenter {

// "Every 2 s · last 8 min": the time the samples cover, up to the window ("Every 2 s" before two
// readings).
std::string timeWindowLabel(const MonitorScreenInput& input);
// Each space-separated word with its first letter in upper case ("nominal" → "Nominal").
std::string capitalisedWords(std::string_view text);
// The palette accent of a thermal state.
std::string thermalAccent(std::string_view thermalState);
std::string batteryValue(const std::optional<BatteryMetric>& battery);
std::string batteryDetail(const std::optional<BatteryMetric>& battery, HomeLayoutKind layout);
// The four cards in screen order, with the engine's series.
std::vector<MonitorGraphCardInput> cardInputs(const MonitorScreenInput& input);

MonitorScreenPresentation present(const MonitorScreenInput& input);

} // namespace MonitorScreenPresenter

} // namespace corvane::app
