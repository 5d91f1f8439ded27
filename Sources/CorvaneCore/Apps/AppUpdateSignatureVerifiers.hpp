#pragma once

// The signature checks of application updates, each through the platform's tools at the paths
// the macOS tools have. Where a tool is missing (as on this platform: no codesign, spctl or
// pkgutil), the process runner reports a start failure and the check fails closed; nothing is
// ever reported valid that was not checked.
//
//  * CodesignNotarizationVerifier judges a downloaded application bundle before it is installed:
//    "/usr/bin/codesign -dv --verbose=4 <bundle>" (the signing authority is read from its text)
//    and "/usr/sbin/spctl -a -vvv -t exec <bundle>", 120 s each.
//  * UpdateSignatureVerifier reports an installed bundle's static signature status through the
//    code-signature layer ("valid", "invalid" or "unknown").
//  * DownloadedUpdateSignatureVerifier checks a downloaded package by its extension: an app
//    bundle through the static check, a package with pkgutil, a disk image with codesign.
//
// JSON of DownloadedUpdateSignatureResult: {"packageURL", "status", "message"}.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "CorvaneCore/Apps/AppUpdateInstallRecords.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/ProcessRunner.hpp"
#include "CorvaneCore/Platform/CodeSignatureChecking.hpp"

namespace corvane {

class CodesignNotarizationVerifier final : public AppUpdateCodeSignatureVerifying {
public:
    static constexpr const char* codesignPath = "/usr/bin/codesign";
    static constexpr const char* spctlPath = "/usr/sbin/spctl";
    static constexpr double toolTimeoutSeconds = 120;

    // The real process runner when empty.
    explicit CodesignNotarizationVerifier(std::shared_ptr<const ProcessRunning> processRunner = nullptr);

    AppUpdateCodeSignatureAssessment assess(const std::filesystem::path& appBundleURL) const override;

    // The rest of the first line (trimmed) that begins with "Authority="; nothing without one.
    static std::optional<std::string> parseAuthority(std::string_view text);

private:
    std::shared_ptr<const ProcessRunning> processRunner_;
};

class UpdateSignatureVerifier {
public:
    // The platform's checker when empty.
    explicit UpdateSignatureVerifier(std::shared_ptr<const CodeSignatureChecking> checker = nullptr);

    // "valid", "invalid" or "unknown".
    std::string signatureStatus(const std::filesystem::path& bundle) const;

private:
    std::shared_ptr<const CodeSignatureChecking> checker_;
};

struct DownloadedUpdateSignatureResult {
    std::filesystem::path packageURL;
    std::string status; // "valid", "invalid", "unknown" or "unsupported"
    std::string message;

    bool operator==(const DownloadedUpdateSignatureResult&) const = default;
};

void to_json(Json& json, const DownloadedUpdateSignatureResult& result);
void from_json(const Json& json, DownloadedUpdateSignatureResult& result);

class DownloadedUpdateSignatureVerifier {
public:
    static constexpr const char* pkgutilPath = "/usr/sbin/pkgutil";
    static constexpr double toolTimeoutSeconds = 120;

    explicit DownloadedUpdateSignatureVerifier(std::shared_ptr<const ProcessRunning> processRunner = nullptr,
                                               std::shared_ptr<const CodeSignatureChecking> checker = nullptr);

    DownloadedUpdateSignatureResult verify(const std::filesystem::path& packageURL) const;

private:
    std::shared_ptr<const ProcessRunning> processRunner_;
    UpdateSignatureVerifier bundleVerifier_;
};

} // namespace corvane
