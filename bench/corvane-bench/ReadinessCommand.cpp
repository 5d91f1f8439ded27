// corvane-bench readiness accessibility|backend|release|localization|helper|gates|ga [options]
//
// Evaluates one release-readiness checklist now and prints its report as JSON with its readiness
// flag and "remainingRequirements". Inputs come from the family's CORVANE_* variables; the
// options that the checklists' instructions name override them:
//   accessibility  --accessibility-audit FILE
//   backend        --backend-audit FILE
//   release        --release-app-bundle PATH --minimum-os V --release-dmg PATH --release-dmg-sha256 HEX
//                  --dmg-drag-to-applications --update-manifest-verified --update-package-checksum
//                  --release-audit FILE
//   localization   --localization-audit FILE
//   helper PATH    --team-id ID --xpc-transport-configured --smjobbless-review-completed --helper-audit FILE;
//                  the plan, plus "embeddedJobDescription": the launchd job description the built
//                  helper carries in its "__launchd_plist" section, byte for byte (absent when PATH
//                  is not an ELF file with that section)
//   gates          the assessment of CORVANE_RELEASE_CODESIGN_OUTPUT and CORVANE_RELEASE_SPCTL_OUTPUT
//                  and its three gates
//   ga             the five GA items from the release, backend, localization and accessibility
//                  reports and the helper plan of --helper PATH (no helper: not built)
// codesign, spctl and lipo are never run: their text comes from the variables.
// Exit status 0 when ready, 1 when not, 2 for bad arguments.

#include <elf.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "BenchCommand.hpp"
#include "CorvaneCore/Backend/BackendEnvironment.hpp"
#include "CorvaneCore/Backend/Readiness/AccessibilityReadiness.hpp"
#include "CorvaneCore/Backend/Readiness/BackendReadiness.hpp"
#include "CorvaneCore/Backend/Readiness/DistributionReadiness.hpp"
#include "CorvaneCore/Backend/Readiness/LocalizationReadiness.hpp"
#include "CorvaneCore/Backend/Readiness/ReleaseArtifactReadiness.hpp"
#include "CorvaneCore/Helper/PrivilegedHelperInstallPlanner.hpp"

namespace corvane::bench {
namespace {

// An option and the variable it stands for; a flag option sets its variable to "1".
struct ReadinessOption {
    const char* option;
    const char* variable; // empty: handled by the command itself
    bool takesValue;
};

constexpr ReadinessOption kReadinessOptions[] = {
    {"--accessibility-audit", "CORVANE_A11Y_AUDIT_ARTIFACT", true},
    {"--backend-audit", "CORVANE_BACKEND_AUDIT_ARTIFACT", true},
    {"--release-app-bundle", "CORVANE_RELEASE_APP_BUNDLE", true},
    {"--minimum-os", "CORVANE_RELEASE_MINIMUM_OS", true},
    {"--release-dmg", "CORVANE_RELEASE_DMG", true},
    {"--release-dmg-sha256", "CORVANE_RELEASE_DMG_SHA256", true},
    {"--dmg-drag-to-applications", "CORVANE_RELEASE_DMG_DRAG_TO_APPLICATIONS_VERIFIED", false},
    {"--update-manifest-verified", "CORVANE_RELEASE_UPDATE_MANIFEST_VERIFIED", false},
    {"--update-package-checksum", "CORVANE_RELEASE_UPDATE_PACKAGE_CHECKSUM_VERIFIED", false},
    {"--release-audit", "CORVANE_RELEASE_AUDIT_ARTIFACT", true},
    {"--localization-audit", "CORVANE_L10N_AUDIT_ARTIFACT", true},
    {"--helper-audit", "", true},
    {"--team-id", "", true},
    {"--helper", "", true},
    {"--xpc-transport-configured", "", false},
    {"--smjobbless-review-completed", "", false},
};

struct ReadinessArguments {
    std::string family;
    std::optional<std::string> helperPath; // helper: the positional path; ga: --helper
    std::map<std::string, std::string> commandOptions; // options without a variable
    Readiness::EnvironmentVariables variables;
};

ReadinessArguments parseReadinessArguments(const CommandArguments& arguments) {
    ReadinessArguments parsed;
    parsed.variables = processEnvironmentVariables();
    for (const auto& option : kReadinessOptions) {
        if (!arguments.has(option.option)) continue;
        const std::string value = option.takesValue ? arguments.value(option.option) : "1";
        if (*option.variable) parsed.variables[option.variable] = value;
        else parsed.commandOptions[option.option] = value;
    }
    const auto& positional = arguments.operands();
    if (positional.empty()) throw UsageError("which checklist?");
    parsed.family = positional[0];
    if (parsed.family == "helper") {
        if (positional.size() != 2) throw UsageError("helper needs the helper executable's path");
        parsed.helperPath = positional[1];
    } else if (positional.size() != 1) {
        throw UsageError("unexpected argument " + positional[1]);
    } else if (parsed.commandOptions.contains("--helper")) {
        parsed.helperPath = parsed.commandOptions["--helper"];
    }
    return parsed;
}

CommandRules readinessRules() {
    CommandRules rules{"accessibility|backend|release|localization|helper PATH|gates|ga", {}};
    for (const auto& option : kReadinessOptions) {
        rules.options.push_back(option.takesValue ? textOption(option.option, "V") : flagOption(option.option));
    }
    return rules;
}

std::optional<std::string> readinessCommandOption(const ReadinessArguments& arguments, const std::string& name) {
    const auto found = arguments.commandOptions.find(name);
    if (found == arguments.commandOptions.end()) return std::nullopt;
    return found->second;
}

PrivilegedHelperInstallPlan readinessHelperPlan(const ReadinessArguments& arguments) {
    return PrivilegedHelperInstallPlanner::standard().plan(
        arguments.helperPath ? std::optional<std::filesystem::path>(*arguments.helperPath) : std::nullopt, std::nullopt,
        std::nullopt, readinessCommandOption(arguments, "--team-id"),
        arguments.commandOptions.contains("--xpc-transport-configured"),
        arguments.commandOptions.contains("--smjobbless-review-completed"),
        readinessCommandOption(arguments, "--helper-audit"));
}

// The bytes of a named section of a 64-bit ELF file; nothing when the file is no such file or
// lacks the section. Reads only the headers and the one section.
std::optional<std::string> readinessElfSection(const std::string& path, std::string_view sectionName) {
    std::ifstream file(path, std::ios::binary);
    const auto readAt = [&file](std::uint64_t offset, void* into, std::size_t size) {
        file.clear();
        file.seekg(static_cast<std::streamoff>(offset));
        return static_cast<bool>(file.read(static_cast<char*>(into), static_cast<std::streamsize>(size)));
    };
    Elf64_Ehdr header{};
    if (!file || !readAt(0, &header, sizeof header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shentsize != sizeof(Elf64_Shdr) ||
        header.e_shstrndx >= header.e_shnum) {
        return std::nullopt;
    }
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    if (!readAt(header.e_shoff, sections.data(), sections.size() * sizeof(Elf64_Shdr))) return std::nullopt;
    const Elf64_Shdr& names = sections[header.e_shstrndx];
    if (names.sh_size > (1u << 24)) return std::nullopt;
    std::string nameTable(names.sh_size, '\0');
    if (!readAt(names.sh_offset, nameTable.data(), nameTable.size())) return std::nullopt;
    for (const auto& section : sections) {
        if (section.sh_name >= nameTable.size() || std::string_view(nameTable.c_str() + section.sh_name) != sectionName ||
            section.sh_type == SHT_NOBITS || section.sh_size > (1u << 24)) {
            continue;
        }
        std::string bytes(section.sh_size, '\0');
        if (!readAt(section.sh_offset, bytes.data(), bytes.size())) return std::nullopt;
        return bytes;
    }
    return std::nullopt;
}

// The report's JSON with its readiness flag and the rows still open.
template <typename Report>
nlohmann::json readinessReportJson(const Report& report, const char* flagName, bool ready) {
    nlohmann::json json = report;
    json[flagName] = ready;
    json["remainingRequirements"] = report.remainingRequirements();
    return json;
}

int runReadiness(const CommandArguments& commandArguments) {
    const auto arguments = parseReadinessArguments(commandArguments);
    const Date now = std::chrono::time_point_cast<Date::duration>(std::chrono::system_clock::now());
    const auto& variables = arguments.variables;
    const std::string& family = arguments.family;

    const auto accessibility = [&] {
        return AccessibilityReadinessEvaluator{}.evaluate(AccessibilityReadinessInput::fromEnvironment(variables), now);
    };
    const auto backend = [&] {
        return BackendReadinessEvaluator(BackendRequestFactory{"v1"})
            .evaluate(BackendReadinessInput::fromEnvironment(variables), now);
    };
    const auto release = [&] {
        return ReleaseArtifactReadinessEvaluator{}.evaluate(ReleaseArtifactReadinessInput::fromEnvironment(variables), now);
    };
    const auto localization = [&] {
        return LocalizationReadinessEvaluator{}.evaluate(LocalizationReadinessInput::fromEnvironment(variables), now);
    };

    nlohmann::json output;
    bool ready = false;
    if (family == "accessibility") {
        const auto report = accessibility();
        ready = report.isReadyForPublicRelease();
        output = readinessReportJson(report, "isReadyForPublicRelease", ready);
    } else if (family == "backend") {
        const auto report = backend();
        ready = report.isReadyForProductionBackend();
        output = readinessReportJson(report, "isReadyForProductionBackend", ready);
    } else if (family == "release") {
        const auto report = release();
        ready = report.isReadyForDirectDownload();
        output = readinessReportJson(report, "isReadyForDirectDownload", ready);
    } else if (family == "localization") {
        const auto report = localization();
        ready = report.isReadyForPublicRelease();
        output = readinessReportJson(report, "isReadyForPublicRelease", ready);
    } else if (family == "helper") {
        const auto plan = readinessHelperPlan(arguments);
        ready = plan.isReadyForProductionInstall();
        output = readinessReportJson(plan, "isReadyForProductionInstall", ready);
        if (auto embedded = readinessElfSection(*arguments.helperPath, "__launchd_plist")) {
            output["embeddedJobDescription"] = std::move(*embedded);
        }
    } else if (family == "gates") {
        const auto assessment = DistributionReadinessEvaluator::parseCodesignOutput(
            Readiness::environmentText(variables, "CORVANE_RELEASE_CODESIGN_OUTPUT").value_or(""),
            Readiness::environmentText(variables, "CORVANE_RELEASE_SPCTL_OUTPUT").value_or(""));
        const auto report = DistributionReadinessEvaluator{}.evaluate(assessment, now);
        ready = report.isReadyForDirectDownload();
        output = {{"assessment", assessment}, {"report", report}, {"isReadyForDirectDownload", ready}};
    } else if (family == "ga") {
        const auto checklist = ReleaseChecklistBuilder{}.build(
            release().distributionReadinessReport(), backend().isReadyForProductionBackend(),
            readinessHelperPlan(arguments).isReadyForProductionInstall(), localization().isReadyForPublicRelease(),
            accessibility().isReadyForPublicRelease());
        const auto remaining = checklist.remainingRequiredItems();
        ready = remaining.empty();
        output = checklist;
        output["remainingRequiredItems"] = remaining;
    } else {
        throw UsageError("unknown checklist " + family);
    }
    printJson(output);
    return ready ? 0 : 1;
}

const bool readinessRegistered = registerCommand("readiness", readinessRules(), runReadiness);

} // namespace
} // namespace corvane::bench
