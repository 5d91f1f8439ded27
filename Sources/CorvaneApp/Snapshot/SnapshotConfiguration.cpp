#include "CorvaneApp/Snapshot/SnapshotConfiguration.hpp"

#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace corvane::app {
namespace {

// 2^53: beyond it not every whole number is a double, and the name's integer would be a guess.
constexpr double kSnapshotLargestPosition = 9007199254740992.0;

locale_t snapshotCLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

bool snapshotIsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

} // namespace

SnapshotEnvironment processSnapshotEnvironment() {
    return [](std::string_view name) -> std::optional<std::string> {
        const char* value = std::getenv(std::string(name).c_str());
        if (!value) return std::nullopt;
        return std::string(value);
    };
}

const std::vector<CorvaneModule>& defaultSnapshotModules() {
    static const std::vector<CorvaneModule> modules{
        CorvaneModule::dashboard,  CorvaneModule::vellScan, CorvaneModule::clean,         CorvaneModule::guardModule,
        CorvaneModule::tune,       CorvaneModule::apps,     CorvaneModule::files,         CorvaneModule::storageMap,
        CorvaneModule::cloud,      CorvaneModule::localAI,  CorvaneModule::siliconHealth, CorvaneModule::monitor,
        CorvaneModule::shredder,   CorvaneModule::tools,    CorvaneModule::activity,      CorvaneModule::settings};
    return modules;
}

std::optional<double> parseSnapshotNumber(std::string_view text) {
    if (text.empty() || snapshotIsSpace(text.front())) return std::nullopt;
    const std::string owned(text); // strtod needs a terminated string; an inner NUL ends it early
    if (owned.find('\0') != std::string::npos) return std::nullopt;
    char* end = nullptr;
    const double value = strtod_l(owned.c_str(), &end, snapshotCLocale());
    if (end != owned.c_str() + owned.size()) return std::nullopt;
    return value;
}

std::vector<CorvaneModule> snapshotModules(const std::optional<std::string>& value) {
    std::vector<CorvaneModule> modules;
    if (value) {
        for (const auto& piece : splitSnapshotList(*value)) {
            if (const auto module = parseCorvaneModule(piece)) modules.push_back(*module);
        }
    }
    return modules.empty() ? defaultSnapshotModules() : modules;
}

double snapshotDimension(const std::optional<std::string>& value, double fallback) {
    if (!value) return fallback;
    const auto number = parseSnapshotNumber(*value);
    if (!number || !std::isfinite(*number) || *number <= 0) return fallback;
    return *number;
}

std::vector<double> snapshotScrollPositions(const std::optional<std::string>& value) {
    if (!value) return {0};
    std::vector<double> positions;
    for (const auto& piece : splitSnapshotList(*value)) {
        const auto number = parseSnapshotNumber(piece);
        const bool usable = number && std::isfinite(*number) && std::fabs(*number) <= kSnapshotLargestPosition;
        positions.push_back(usable ? *number : 0);
    }
    return positions;
}

std::optional<SnapshotConfiguration> SnapshotConfiguration::read(const SnapshotEnvironment& environment) {
    const auto folder = environment("CORVANE_SNAPSHOT_DIR");
    if (!folder) return std::nullopt;
    SnapshotConfiguration configuration;
    configuration.outputFolder = *folder;
    configuration.modules = snapshotModules(environment("CORVANE_SNAPSHOT_MODULES"));
    configuration.appearances = snapshotAppearances(environment("CORVANE_SNAPSHOT_APPEARANCES"));
    configuration.onboarding = environment("CORVANE_SNAPSHOT_ONBOARDING") == std::optional<std::string>("1");
    configuration.onboardingStep = environment("CORVANE_ONBOARDING_STEP").value_or("welcome");
    configuration.width = snapshotDimension(environment("CORVANE_SNAPSHOT_WINDOW_WIDTH"), 1440);
    configuration.height = snapshotDimension(environment("CORVANE_SNAPSHOT_WINDOW_HEIGHT"), 900);
    configuration.forceAppearance = environment("CORVANE_FORCE_APPEARANCE").has_value();
    return configuration;
}

bool isSafeSnapshotNamePart(std::string_view part) {
    return part != "." && part != ".." && part.find('/') == std::string_view::npos &&
           part.find('\0') == std::string_view::npos;
}

std::string describedCaptureFileName(std::string_view prefix, std::string_view middle, std::string_view appearance) {
    std::string name(prefix);
    if (!middle.empty()) name += std::string(middle);
    return name + "-" + std::string(appearance) + ".png";
}

std::optional<std::string> moduleCaptureFileName(CorvaneModule module, double position, std::string_view appearance) {
    if (!isSafeSnapshotNamePart(appearance)) return std::nullopt;
    std::string middle;
    if (position != 0) middle = "-scroll" + std::to_string(static_cast<long long>(std::trunc(position)));
    return describedCaptureFileName(toString(module), middle, appearance);
}

std::optional<std::string> pendingAppsCaptureFileName(std::string_view appearance) {
    if (!isSafeSnapshotNamePart(appearance)) return std::nullopt;
    return "apps-pending-" + std::string(appearance) + ".png";
}

std::optional<std::string> onboardingCaptureFileName(std::string_view step, std::string_view appearance) {
    if (!isSafeSnapshotNamePart(step) || !isSafeSnapshotNamePart(appearance)) return std::nullopt;
    return "onboarding-" + std::string(step) + "-" + std::string(appearance) + ".png";
}

} // namespace corvane::app
