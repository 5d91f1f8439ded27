/*
 * Fetches a package over HTTPS into a hidden partial file and gives it its final name only once
 * the whole exchange has succeeded. The folder is opened first and then used through its
 * descriptor for creating, renaming and deleting, while a guard object deletes the partial file on
 * each failing exit. Redirects are followed by a loop here, one exchange per hop, so that host,
 * scheme and remaining time are checked anew before the next request. Failures leave as
 * AppUpdateTransportError, sorted into size, time, status, empty answer and general failure.
 */
#include "CorvaneCore/Apps/AppUpdateDownloadTransport.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <variant>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Foundation/UniqueFileDescriptor.hpp"
#include "CorvaneCore/Platform/NoFollowFileOperations.hpp"
#include "CorvaneCore/Safety/WebAddress.hpp"

namespace corvane {

namespace {

// Removes the partial file unless the download was kept.
struct UpdateDownloadPartialFile {
    // Borrowed, not owned: the descriptor must stay open until this object is destroyed. In
    // download() the folder is declared before the guard, and locals are destroyed in reverse
    // order, so the deletion still has an open folder to work in.
    int folder = -1;
    std::string name;
    bool kept = false;
    ~UpdateDownloadPartialFile() {
        // An empty name switches the guard off, which download() uses when no file was created.
        // The result is ignored because a destructor has nobody to report to.
        if (!kept && folder >= 0 && !name.empty()) ::unlinkat(folder, name.c_str(), 0);
    }
};

// Seconds from outside as whole milliseconds: NaN and negatives give 0, at most a year.
long long updateDownloadMilliseconds(double seconds) {
    constexpr double longestSeconds = 365.0 * 24 * 3600;
    // NaN needs its own test, as std::clamp would pass it through and converting it to an integer
    // is undefined. Infinity is clamped to the year. Rounding up keeps a tiny positive limit from
    // becoming zero: 0.0004 seconds gives 1 millisecond.
    const double clamped = std::isnan(seconds) ? 0.0 : std::clamp(seconds, 0.0, longestSeconds);
    return static_cast<long long>(std::ceil(clamped * 1000.0));
}

long updateDownloadRemainingMilliseconds(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // The cast drops fractions, so less than one millisecond left counts as 0, which the caller
    // treats as timed out.
    return left.count() > 0 ? static_cast<long>(left.count()) : 0L;
}

// A true result also guarantees that the host is present, which is what allows download() to
// dereference host() afterwards.
bool updateDownloadIsHttps(const WebAddress& address) {
    return address.scheme() && asciiEqualsIgnoringCase(*address.scheme(), "https") && address.host() &&
           !address.host()->empty();
}

} // namespace

HttpsAppUpdateTransport::HttpsAppUpdateTransport(HttpsSessionConfiguration sessionConfiguration, double timeoutSeconds,
                                                 double stallTimeoutSeconds)
    : sessionConfiguration_(std::move(sessionConfiguration)), timeoutSeconds_(timeoutSeconds),
      stallTimeoutSeconds_(stallTimeoutSeconds) {}

// The name depends only on the address first asked for; neither a redirect's target nor a response
// header can influence it.
std::string HttpsAppUpdateTransport::storedFileName(const std::string& packageURL) {
    const auto kind = appUpdatePackageKind(packageURL);
    if (kind == AppUpdatePackageKind::unsupported) return "package";
    return "package." + std::string(toString(kind));
}

std::filesystem::path HttpsAppUpdateTransport::download(const std::string& packageURL,
                                                        const std::filesystem::path& destinationDirectory,
                                                        std::int64_t maximumBytes,
                                                        const AppUpdateDownloadProgress& progress,
                                                        const AppUpdateStopRequest& stopRequested) const {
    // A cap below one byte could admit no package, so it fails before any folder or file is
    // created.
    if (maximumBytes < 1) throw AppUpdateTransportError::exceedsMaximumBytes();
    auto address = WebAddress::parse(packageURL);
    if (!address || !updateDownloadIsHttps(*address)) {
        throw AppUpdateTransportError::downloadFailed("only HTTPS addresses are downloaded.");
    }
    // Fixed for the whole download: each hop passes it as the expected host, and each redirect
    // target is compared with it in lower case.
    const std::string host = asciiLowercased(*address->host());

    // The folder is opened without following a link anywhere in its path; the file is made inside it.
    std::error_code ignored;
    // The error is dropped on purpose, since a folder that could not be made shows up when it is
    // opened just below.
    std::filesystem::create_directories(destinationDirectory, ignored);
    int openError = 0;
    const auto absolute = std::filesystem::absolute(destinationDirectory, ignored);
    const UniqueFileDescriptor folder = NoFollowFileOperations::openFolderWithoutLinks(absolute, openError);
    if (!folder.valid()) {
        throw AppUpdateTransportError::downloadFailed(std::string("the download folder cannot be used: ") +
                                                      std::strerror(openError));
    }
    const std::string finalName = storedFileName(packageURL);
    // The unique suffix keeps parallel downloads into one folder apart, and O_EXCL makes the
    // creation fail rather than reuse an existing file. Mode 0600 limits the file to its owner,
    // and O_CLOEXEC keeps the descriptor out of programs started meanwhile.
    UpdateDownloadPartialFile partial{folder.get(), "." + finalName + ".partial-" + makeUUID()};
    const UniqueFileDescriptor file(
        ::openat(folder.get(), partial.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.valid()) {
        // Nothing was created, so the guard must not delete whatever may already have this name.
        partial.name.clear();
        throw AppUpdateTransportError::downloadFailed(std::string("the package file cannot be created: ") +
                                                      std::strerror(errno));
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(updateDownloadMilliseconds(timeoutSeconds_));
    // A stall limit of 0 would end every download at once: at least a millisecond.
    const long stallMilliseconds = static_cast<long>(std::max(1LL, updateDownloadMilliseconds(stallTimeoutSeconds_)));

    std::string url = address->text();
    // Hop 0 is the original request. A redirect answered at hop 5 is refused, so at most five are
    // followed and six requests sent.
    for (int hop = 0;; ++hop) {
        // Measured again for each hop against the single deadline: if the first of two hops used
        // 10 of 600 seconds, the second may take 590.
        const long left = updateDownloadRemainingMilliseconds(deadline);
        if (left <= 0) throw AppUpdateTransportError::timedOut();
        HttpsRequest request;
        request.url = url;
        request.expectedHost = host;
        request.headerLines = {"Cache-Control: no-cache", "Pragma: no-cache"};
        request.userAgent = "Corvane/1";
        request.maximumResponseBytes = maximumBytes;
        request.timeoutMilliseconds = left;
        request.connectAndIdleTimeoutMilliseconds = stallMilliseconds;
        request.idleProgressBytes = stallProgressBytes;
        // All hops share one descriptor, and this loop neither rewinds nor truncates it, so the
        // body of a redirect must not be written there ahead of the package.
        request.bodyReading = HttpsBodyReading::successOnly;
        request.bodyFileDescriptor = file.get();
        request.stopRequested = stopRequested;
        if (progress) {
            request.bodyProgress = [&progress](std::int64_t received, std::int64_t announced) {
                // A length below 1 is passed on as "not known", so a progress display does not
                // divide by zero or show a negative total.
                progress(received, announced >= 1 ? std::optional<std::int64_t>(announced) : std::nullopt);
            };
        }
        auto outcome = performHttpsExchange(request, sessionConfiguration_);
        if (auto* failure = std::get_if<HttpsFailure>(&outcome)) {
            switch (failure->kind) {
            case HttpsFailure::Kind::responseTooLarge: throw AppUpdateTransportError::exceedsMaximumBytes();
            case HttpsFailure::Kind::timedOut: throw AppUpdateTransportError::timedOut();
            case HttpsFailure::Kind::refused:
            case HttpsFailure::Kind::failed: throw AppUpdateTransportError::downloadFailed(failure->text);
            }
        }
        const auto& response = std::get<HttpsResponse>(outcome);
        // A 3xx status without a usable Location is not a redirect here; it falls through to the
        // status check and is reported as nonSuccessHTTPStatus.
        if (response.statusCode >= 300 && response.statusCode <= 399 && response.location && !response.location->empty()) {
            if (hop >= maximumRedirects) throw AppUpdateTransportError::downloadFailed("too many redirects.");
            // Resolved against the address of the current hop, not the first one, so a relative
            // Location such as "/files/app.dmg" works after earlier redirects too.
            const auto target = resolveWebReference(url, *response.location);
            const auto next = target ? WebAddress::parse(*target) : std::nullopt;
            if (!next || !updateDownloadIsHttps(*next) || asciiLowercased(*next->host()) != host) {
                throw AppUpdateTransportError::downloadFailed("redirect refused: only the same host over HTTPS is followed.");
            }
            url = next->text();
            continue;
        }
        if (response.statusCode < 200 || response.statusCode > 299) {
            throw AppUpdateTransportError::nonSuccessHTTPStatus(response.statusCode);
        }
        break;
    }

    // An empty answer is no package, whatever its status said.
    struct stat written {};
    // Asks the open descriptor instead of the path, so the size belongs to the very file that was
    // written.
    if (::fstat(file.get(), &written) != 0) {
        throw AppUpdateTransportError::downloadFailed(std::string("the package file cannot be read: ") + std::strerror(errno));
    }
    if (written.st_size == 0) throw AppUpdateTransportError::noData();

    // Both names lie in the same open folder, so the rename replaces an older package in one step
    // and no reader sees a half-written file under the final name.
    if (::renameat(folder.get(), partial.name.c_str(), folder.get(), finalName.c_str()) != 0) {
        throw AppUpdateTransportError::downloadFailed(std::string("the package could not be stored: ") + std::strerror(errno));
    }
    // Set only after the rename has succeeded; a throw at an earlier point still deletes the
    // partial file.
    partial.kept = true;
    return absolute / finalName;
}

} // namespace corvane
