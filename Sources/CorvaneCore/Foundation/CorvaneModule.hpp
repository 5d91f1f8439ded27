#pragma once

// The product's areas: the screens, the eleven care modules and the cross-cutting areas.
//
// Naming used by every enumeration of the scan records:
//   toString(E)                -> the raw value ("vellScan"), the text written in JSON, links and logs
//   parse<EnumName>(text)      -> exact, case-sensitive raw value match; anything else gives nothing
//   title(E)                   -> the display title, where the enumeration has titles
//   all<EnumName>s()           -> every case in declaration order, where the enumeration lists its cases
// JSON: nlohmann to_json/from_json write the raw value; an unknown raw value throws CorvaneError.

#include <array>
#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Foundation/EnumTable.hpp"

namespace corvane {

class CorvaneDistributionPolicy;

enum class CorvaneModule {
    dashboard,
    vellScan,
    clean,
    guardModule,
    tune,
    apps,
    files,
    storageMap,
    cloud,
    localAI,
    siliconHealth,
    monitor,
    shredder,
    tools,
    activity,
    settings,
    safety,
    privacy,
    security,
    performance,
    accessibility,
    localization,
    backend,
    analytics,
    testing,
};

inline constexpr EnumTable<CorvaneModule, 25> kCorvaneModuleNames{{{
    {CorvaneModule::dashboard, "dashboard"},
    {CorvaneModule::vellScan, "vellScan"},
    {CorvaneModule::clean, "clean"},
    {CorvaneModule::guardModule, "guardModule"},
    {CorvaneModule::tune, "tune"},
    {CorvaneModule::apps, "apps"},
    {CorvaneModule::files, "files"},
    {CorvaneModule::storageMap, "storageMap"},
    {CorvaneModule::cloud, "cloud"},
    {CorvaneModule::localAI, "localAI"},
    {CorvaneModule::siliconHealth, "siliconHealth"},
    {CorvaneModule::monitor, "monitor"},
    {CorvaneModule::shredder, "shredder"},
    {CorvaneModule::tools, "tools"},
    {CorvaneModule::activity, "activity"},
    {CorvaneModule::settings, "settings"},
    {CorvaneModule::safety, "safety"},
    {CorvaneModule::privacy, "privacy"},
    {CorvaneModule::security, "security"},
    {CorvaneModule::performance, "performance"},
    {CorvaneModule::accessibility, "accessibility"},
    {CorvaneModule::localization, "localization"},
    {CorvaneModule::backend, "backend"},
    {CorvaneModule::analytics, "analytics"},
    {CorvaneModule::testing, "testing"},
}}};

// The raw value; also the module's identity in lists and the tail of "corvane://module/<raw>" links.
std::string_view toString(CorvaneModule module);
std::optional<CorvaneModule> parseCorvaneModule(std::string_view rawValue);
// Every module in declaration order (dashboard first, testing last).
const std::array<CorvaneModule, 25>& allCorvaneModules();

// Display title. The guard module is titled "Privacy" in the store edition and "Guard" otherwise;
// this overload asks the running program's edition (CorvaneDistributionPolicy::current()) each time.
std::string_view title(CorvaneModule module);
// The same title for an explicitly given edition.
std::string_view title(CorvaneModule module, const CorvaneDistributionPolicy& policy);

CORVANE_JSON_ENUM(CorvaneModule, kCorvaneModuleNames)

} // namespace corvane
