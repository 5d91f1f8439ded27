#pragma once

// Downloads an update package over the shared HTTPS transport, straight to disk.
//
// Policy on top of the transport's own rules: https only; a redirect is followed only to the same
// host over https (at most five hops); statuses 200 to 299 only; "User-Agent: Corvane/1" and no
// cached copy; one time-out for the whole download, redirects included; a server that sends
// nothing for the stall time-out (30 s), or trickles less than 1 KiB in that time, ends the
// download as timed out at once, instead of holding it for the whole time-out; the byte cap
// holds while the body streams (an announced length above it ends the download before any byte is
// written); a successful answer without a single body byte is noData, never a stored package.
//
// The body streams into a file created with O_EXCL|O_NOFOLLOW under a fresh hidden name in the
// destination folder, which must be a real folder (never reached through a link); only a complete
// download is renamed to "package.<kind>" ("package.dmg", "package.zip", ...; "package" for an
// unknown kind), replacing what had that name. Every failure removes the partial file, so a
// failed download leaves nothing behind.

#include <cstdint>
#include <filesystem>

#include "CorvaneCore/Apps/AppUpdateInstallRecords.hpp"
#include "CorvaneCore/Platform/HttpsTransport.hpp"

namespace corvane {

class HttpsAppUpdateTransport final : public AppUpdateTransport {
public:
    static constexpr double standardTimeoutSeconds = 600;
    static constexpr double standardStallTimeoutSeconds = 30;
    // Fewer bytes than this within the stall time-out count as nothing received.
    static constexpr std::int64_t stallProgressBytes = 1024;
    static constexpr int maximumRedirects = 5;

    explicit HttpsAppUpdateTransport(HttpsSessionConfiguration sessionConfiguration = {},
                                     double timeoutSeconds = standardTimeoutSeconds,
                                     double stallTimeoutSeconds = standardStallTimeoutSeconds);

    std::filesystem::path download(const std::string& packageURL, const std::filesystem::path& destinationDirectory,
                                   std::int64_t maximumBytes, const AppUpdateDownloadProgress& progress,
                                   const AppUpdateStopRequest& stopRequested = {}) const override;

    // "package." followed by the package kind's raw value, or "package" for an unsupported kind.
    static std::string storedFileName(const std::string& packageURL);

private:
    HttpsSessionConfiguration sessionConfiguration_;
    double timeoutSeconds_;
    double stallTimeoutSeconds_;
};

} // namespace corvane
