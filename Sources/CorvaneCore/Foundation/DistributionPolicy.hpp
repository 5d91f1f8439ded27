#pragma once

// The edition switch. The full edition ships through the direct channel; the store channel
// ("mac-app-store-free") is a reduced, read-only edition that exposes only the Silicon Health and
// Monitor care modules and turns off the malware scanner and the privileged helper. Each program
// reads the channel from the key "CorvaneDistributionChannel" of its own bundle's Info.plist;
// consumers ask the policy instead of testing the channel themselves.
//
// Whether a catalogue tool is exposed lives beside the catalogue (Maintenance/ToolCatalog.hpp,
// exposesTool), since the catalogue builds on this foundation and not the other way round.

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneCore/Foundation/CorvaneModule.hpp"

namespace corvane {

// Where a program's channel text comes from: the value of "CorvaneDistributionChannel" when the
// key is present and holds text, nothing otherwise.
class DistributionChannelSourcing {
public:
    virtual ~DistributionChannelSourcing() = default;
    virtual std::optional<std::string> distributionChannel() const = 0;
};

// A channel fixed in code: tests, and programs handed their edition explicitly.
class FixedDistributionChannelSource final : public DistributionChannelSourcing {
public:
    explicit FixedDistributionChannelSource(std::optional<std::string> channel) : channel_(std::move(channel)) {}
    std::optional<std::string> distributionChannel() const override { return channel_; }

private:
    std::optional<std::string> channel_;
};

// Reads the key once, when made, from an XML Info.plist. A missing or unreadable file, a missing
// key or a value that is not <string> all give nothing (and so the direct edition).
class InfoPlistDistributionChannelSource final : public DistributionChannelSourcing {
public:
    explicit InfoPlistDistributionChannelSource(const std::filesystem::path& infoPlistPath);
    // The running program's own bundle: the executable lives in "<bundle>/Contents/MacOS/", its
    // Info.plist is "<bundle>/Contents/Info.plist". A program outside a bundle reads nothing.
    static std::filesystem::path runningProgramInfoPlistPath();
    std::optional<std::string> distributionChannel() const override { return channel_; }

private:
    std::optional<std::string> channel_;
};

// The text of <string> following <key>`key`</key> in an XML property list, with the five XML
// entities decoded; nothing when the key is absent or its value is not a string.
std::optional<std::string> xmlPlistStringValue(std::string_view xml, std::string_view key);

class CorvaneDistributionPolicy {
public:
    static constexpr std::string_view directChannel = "direct";
    static constexpr std::string_view appStoreFreeChannel = "mac-app-store-free";
    static constexpr std::string_view infoPlistKey = "CorvaneDistributionChannel";

    // The eleven care modules, in list order; the store's two; the ones a scan never runs.
    static const std::array<CorvaneModule, 11>& directCareModules();
    static const std::array<CorvaneModule, 2>& appStoreCareModules();
    static const std::set<CorvaneModule>& nonScannableModules();

    // Normalises the channel: absent, empty or white space gives "direct"; otherwise trimmed and
    // lower-cased, kept even when unrecognised (an unknown channel behaves as the direct edition).
    explicit CorvaneDistributionPolicy(std::optional<std::string_view> channel = std::nullopt);
    // init(bundle:): the channel the source reports.
    static CorvaneDistributionPolicy fromSource(const DistributionChannelSourcing& source);
    // The running program's edition, asked of the process-wide source on every call (by default
    // the program's own Info.plist, read once per process).
    static CorvaneDistributionPolicy current();
    // Replaces the process-wide source (nullptr restores the running program's bundle) and returns
    // the previous one. Meant for tests and for a program that knows its bundle better.
    static std::shared_ptr<const DistributionChannelSourcing> setCurrentSource(
        std::shared_ptr<const DistributionChannelSourcing> source);

    const std::string& channel() const { return channel_; }
    bool isAppStoreFreeEdition() const { return channel_ == appStoreFreeChannel; }

    std::vector<CorvaneModule> exposedCareModules() const;
    // The exposed care modules less Monitor and Shredder, order kept.
    std::vector<CorvaneModule> scannableCareModules() const;
    // The scannable modules the user enabled, in list order; when none of them is enabled, all
    // scannable modules: a scan never runs with an empty module list.
    std::vector<CorvaneModule> scanModules(const std::set<CorvaneModule>& enabled) const;
    // Modules other than the eleven care modules are exposed in every edition.
    bool exposes(CorvaneModule module) const;
    // Whether the app's navigation (its sidebar) has a row for the module in this edition: the
    // dashboard, the scan console, tools, activity and settings in every edition, and the exposed
    // care modules. The requirement areas ("safety", "privacy", ...) have no screen of their own,
    // so nothing that selects a screen from outside (a link) may select them.
    bool navigates(CorvaneModule module) const;
    bool enablesMalwareScanner() const { return !isAppStoreFreeEdition(); }
    bool requiresPrivilegedHelper() const { return !isAppStoreFreeEdition(); }

    static bool isCareModule(CorvaneModule module);

    bool operator==(const CorvaneDistributionPolicy&) const = default;

private:
    std::string channel_;
};

// Sets the process-wide channel for as long as it lives, then restores the previous source.
class ScopedDistributionChannel {
public:
    explicit ScopedDistributionChannel(std::optional<std::string> channel);
    ~ScopedDistributionChannel();
    ScopedDistributionChannel(const ScopedDistributionChannel&) = delete;
    ScopedDistributionChannel& operator=(const ScopedDistributionChannel&) = delete;

private:
    std::shared_ptr<const DistributionChannelSourcing> previous_;
};

} // namespace corvane
