#pragma once

// The kinds of finding a scanner reports. Raw values are the case names; titles are plural display
// titles. Functions follow the naming described in CorvaneModule.hpp.

#include <array>
#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Foundation/EnumTable.hpp"

namespace corvane {

enum class HomeLayoutKind;

enum class CandidateKind {
    userCache,
    userLog,
    systemCache,
    systemLog,
    trash,
    xcodeJunk,
    iOSBackup,
    brokenPreference,
    brokenLoginItem,
    documentVersion,
    deletedUserRemnant,
    languageResource,
    universalBinary,
    mailAttachment,
    largeFile,
    duplicateFile,
    similarImage,
    download,
    appBundle,
    appLeftover,
    appInstaller,
    malwareThreat,
    privacyItem,
    appPermission,
    loginItem,
    backgroundItem,
    maintenanceTask,
    timeMachineSnapshot,
    cloudFile,
    storageNode,
    aiModelWeight,
    aiCache,
    aiPromptHistory,
    vectorDatabase,
    ssdSwapWriteRisk,
    memoryPressure,
};

inline constexpr EnumTable<CandidateKind, 36> kCandidateKindNames{{{
    {CandidateKind::userCache, "userCache"},
    {CandidateKind::userLog, "userLog"},
    {CandidateKind::systemCache, "systemCache"},
    {CandidateKind::systemLog, "systemLog"},
    {CandidateKind::trash, "trash"},
    {CandidateKind::xcodeJunk, "xcodeJunk"},
    {CandidateKind::iOSBackup, "iOSBackup"},
    {CandidateKind::brokenPreference, "brokenPreference"},
    {CandidateKind::brokenLoginItem, "brokenLoginItem"},
    {CandidateKind::documentVersion, "documentVersion"},
    {CandidateKind::deletedUserRemnant, "deletedUserRemnant"},
    {CandidateKind::languageResource, "languageResource"},
    {CandidateKind::universalBinary, "universalBinary"},
    {CandidateKind::mailAttachment, "mailAttachment"},
    {CandidateKind::largeFile, "largeFile"},
    {CandidateKind::duplicateFile, "duplicateFile"},
    {CandidateKind::similarImage, "similarImage"},
    {CandidateKind::download, "download"},
    {CandidateKind::appBundle, "appBundle"},
    {CandidateKind::appLeftover, "appLeftover"},
    {CandidateKind::appInstaller, "appInstaller"},
    {CandidateKind::malwareThreat, "malwareThreat"},
    {CandidateKind::privacyItem, "privacyItem"},
    {CandidateKind::appPermission, "appPermission"},
    {CandidateKind::loginItem, "loginItem"},
    {CandidateKind::backgroundItem, "backgroundItem"},
    {CandidateKind::maintenanceTask, "maintenanceTask"},
    {CandidateKind::timeMachineSnapshot, "timeMachineSnapshot"},
    {CandidateKind::cloudFile, "cloudFile"},
    {CandidateKind::storageNode, "storageNode"},
    {CandidateKind::aiModelWeight, "aiModelWeight"},
    {CandidateKind::aiCache, "aiCache"},
    {CandidateKind::aiPromptHistory, "aiPromptHistory"},
    {CandidateKind::vectorDatabase, "vectorDatabase"},
    {CandidateKind::ssdSwapWriteRisk, "ssdSwapWriteRisk"},
    {CandidateKind::memoryPressure, "memoryPressure"},
}}};

std::string_view toString(CandidateKind kind);
std::optional<CandidateKind> parseCandidateKind(std::string_view rawValue);
// Every kind in declaration order (userCache first, memoryPressure last); the settings' default
// enables all of them.
const std::array<CandidateKind, 36>& allCandidateKinds();
std::string_view title(CandidateKind kind);
// The title in a layout's words: a Linux desktop's programs start from startup entries, so its
// login-item kinds read "Startup items" and "Broken startup items"; every other title as above.
std::string_view title(CandidateKind kind, HomeLayoutKind layout);

CORVANE_JSON_ENUM(CandidateKind, kCandidateKindNames)

} // namespace corvane
