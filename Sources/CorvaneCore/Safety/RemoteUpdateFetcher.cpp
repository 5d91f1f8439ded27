#include "CorvaneCore/Safety/RemoteUpdateFetcher.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <string_view>
#include <variant>

#include <curl/curl.h>

#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Foundation/Base64.hpp"
#include "CorvaneCore/Foundation/BoundedDataReader.hpp"
#include "CorvaneCore/Foundation/CorvaneError.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

namespace {

constexpr const char* kFetched = "Update data fetched.";
constexpr const char* kTooLarge = "Downloaded update exceeds maximum allowed size.";
constexpr const char* kTimedOut = "Update fetch timed out.";
constexpr const char* kFailedPrefix = "Update fetch failed: ";

// What one attempt came to. Exactly one of these ends every fetch.
struct Fetched { std::string bytes; };
struct ExceedsMaximumBytes {};
struct TimedOut {};
struct NonSuccessHTTPStatus { long code; };
struct Failed { std::string text; };
struct Redirected { std::string location; };
using Outcome = std::variant<Fetched, ExceedsMaximumBytes, TimedOut, NonSuccessHTTPStatus, Failed, Redirected>;

RemoteUpdateFetchResult resultOf(const RemoteUpdateEndpoint& endpoint, Outcome outcome) {
    RemoteUpdateFetchResult result{endpoint, DatabaseUpdateStatus::rejected, std::nullopt, {}};
    if (auto* fetched = std::get_if<Fetched>(&outcome)) {
        result.status = DatabaseUpdateStatus::applied;
        result.data = std::move(fetched->bytes);
        result.message = kFetched;
    } else if (std::holds_alternative<ExceedsMaximumBytes>(outcome)) {
        result.message = kTooLarge;
    } else if (std::holds_alternative<TimedOut>(outcome)) {
        result.message = kTimedOut;
    } else if (auto* status = std::get_if<NonSuccessHTTPStatus>(&outcome)) {
        result.message = "Update fetch returned HTTP " + std::to_string(status->code) + ".";
    } else if (auto* failed = std::get_if<Failed>(&outcome)) {
        result.message = kFailedPrefix + failed->text;
    } else {
        // A redirect is never an outcome of fetch(); the loop turns it into a hop or a refusal.
        result.message = std::string(kFailedPrefix) + "invalidHTTPResponse";
    }
    return result;
}

void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlUrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using CurlUrl = std::unique_ptr<CURLU, CurlUrlDeleter>;

struct CurlEasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

struct CurlListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

struct CurlStringDeleter {
    void operator()(char* text) const { curl_free(text); }
};
using CurlString = std::unique_ptr<char, CurlStringDeleter>;

// libcurl's reading of an address; nothing when it refuses it.
CurlUrl parseWithCurl(const std::string& text) {
    CurlUrl url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return nullptr;
    return url;
}

std::optional<std::string> curlPart(CURLU* url, CURLUPart part, unsigned flags = 0) {
    char* raw = nullptr;
    if (curl_url_get(url, part, &raw, flags) != CURLUE_OK || raw == nullptr) return std::nullopt;
    CurlString owned(raw);
    return std::string(owned.get());
}

// The local path a file address names: "file:///p" or "file://localhost/p", percent-decoded.
std::optional<std::filesystem::path> localPathOf(const WebAddress& address) {
    const auto url = parseWithCurl(address.text());
    if (!url) return std::nullopt;
    const auto host = curlPart(url.get(), CURLUPART_HOST);
    if (host && !host->empty() && !asciiEqualsIgnoringCase(*host, "localhost")) return std::nullopt;
    const auto path = curlPart(url.get(), CURLUPART_PATH, CURLU_URLDECODE);
    if (!path || path->empty() || path->front() != '/' || path->find('\0') != std::string::npos) return std::nullopt;
    return std::filesystem::path(*path);
}

Outcome readLocalFile(const RemoteUpdateEndpoint& endpoint) {
    const auto path = localPathOf(endpoint.url);
    if (!path) return Failed{"the file address does not name a file on this computer."};
    try {
        return Fetched{BoundedDataReader::read(*path, endpoint.maximumBytes)};
    } catch (const BoundedDataReaderError& error) {
        if (error.kind() == BoundedDataReaderError::Kind::exceedsMaximumBytes) return ExceedsMaximumBytes{};
        return Failed{error.what()};
    } catch (const std::exception& error) {
        return Failed{error.what()};
    }
}

// The state one HTTPS request shares with libcurl's callbacks (all on the calling thread).
struct Transfer {
    CURL* handle = nullptr;
    CURLU* url = nullptr;           // the address asked for, to resolve a relative redirect against
    std::int64_t maximumBytes = 0;
    std::string location;           // the Location header of the current block of headers
    std::string data;
    std::optional<Outcome> stopped; // set by a callback that ended the transfer; the first one wins
};

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
        text.remove_suffix(1);
    }
    return text;
}

// The absolute address a Location value names, relative ones resolved against the request's.
std::optional<std::string> resolvedLocation(CURLU* base, const std::string& location) {
    CurlUrl target(curl_url_dup(base));
    if (!target || curl_url_set(target.get(), CURLUPART_URL, location.c_str(), 0) != CURLUE_OK) return std::nullopt;
    return curlPart(target.get(), CURLUPART_URL);
}

// Called once per header line; the empty line closes a block of headers. Only the final
// response's block decides (interim 1xx answers and blocks before a response code are skipped).
std::size_t onHeader(char* buffer, std::size_t size, std::size_t count, void* context) {
    auto& transfer = *static_cast<Transfer*>(context);
    const std::size_t length = size * count;
    const std::string_view line(buffer, length);
    if (asciiStartsWithIgnoringCase(line, "http/")) {
        transfer.location.clear(); // a new block of headers begins
        return length;
    }
    if (asciiStartsWithIgnoringCase(line, "location:")) {
        transfer.location = std::string(trimmed(line.substr(9)));
        return length;
    }
    if (line != "\r\n" && line != "\n") return length;
    long code = 0;
    curl_easy_getinfo(transfer.handle, CURLINFO_RESPONSE_CODE, &code);
    if (code < 200) return length;
    if (code >= 300 && code <= 399 && !transfer.location.empty()) {
        const auto target = resolvedLocation(transfer.url, transfer.location);
        transfer.stopped = target ? Outcome(Redirected{*target}) : Outcome(Failed{"redirect refused: the new address is not valid."});
        return 0;
    }
    if (code > 299) {
        transfer.stopped = NonSuccessHTTPStatus{code};
        return 0;
    }
    curl_off_t announced = -1;
    curl_easy_getinfo(transfer.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    if (announced > transfer.maximumBytes) {
        transfer.stopped = ExceedsMaximumBytes{};
        return 0;
    }
    return length;
}

// The body as it streams: a chunk that would pass the cap is not kept and ends the transfer.
std::size_t onBody(char* buffer, std::size_t size, std::size_t count, void* context) {
    auto& transfer = *static_cast<Transfer*>(context);
    const std::size_t length = size * count;
    if (transfer.stopped) return 0;
    if (static_cast<std::uint64_t>(transfer.data.size()) + length > static_cast<std::uint64_t>(transfer.maximumBytes)) {
        transfer.stopped = ExceedsMaximumBytes{};
        return 0;
    }
    transfer.data.append(buffer, length);
    return length;
}

// One request to one address, within the time left. Redirects come back as Redirected.
Outcome requestOnce(const WebAddress& address, std::int64_t maximumBytes, long timeoutMilliseconds,
                    const RemoteUpdateSessionConfiguration& configuration) {
    // Connect only where the policy looked: libcurl must read the same host from the text.
    CurlUrl url = parseWithCurl(address.text());
    const auto curlHost = url ? curlPart(url.get(), CURLUPART_HOST) : std::nullopt;
    std::string expectedHost = address.host() ? asciiLowercased(*address.host()) : std::string();
    std::string readHost = curlHost ? asciiLowercased(*curlHost) : std::string();
    if (readHost.size() >= 2 && readHost.front() == '[' && readHost.back() == ']') {
        readHost = readHost.substr(1, readHost.size() - 2);
    }
    if (!url || readHost.empty() || readHost != expectedHost) {
        return Failed{"the address could not be read unambiguously."};
    }

    std::unique_ptr<CURL, CurlEasyDeleter> handle(curl_easy_init());
    if (!handle) return Failed{"the network library could not start a transfer."};
    CURL* curl = handle.get();

    curl_slist* rawHeaders = curl_slist_append(nullptr, "Cache-Control: no-cache");
    rawHeaders = rawHeaders ? curl_slist_append(rawHeaders, "Pragma: no-cache") : nullptr;
    std::unique_ptr<curl_slist, CurlListDeleter> headers(rawHeaders);
    if (!headers) return Failed{"the network library could not start a transfer."};

    Transfer transfer;
    transfer.handle = curl;
    transfer.url = url.get();
    transfer.maximumBytes = maximumBytes;
    char errorText[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_CURLU, url.get());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (configuration.certificateAuthorityFile) {
        const std::string caFile = configuration.certificateAuthorityFile->string();
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
    }
    if (configuration.proxy) curl_easy_setopt(curl, CURLOPT_PROXY, configuration.proxy->c_str());
    curl_easy_setopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMilliseconds);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeoutMilliseconds);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, RemoteUpdateFetcher::userAgent);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);

    const CURLcode code = curl_easy_perform(curl);
    if (transfer.stopped) return std::move(*transfer.stopped);
    if (code == CURLE_OPERATION_TIMEDOUT) return TimedOut{};
    if (code != CURLE_OK) return Failed{errorText[0] != '\0' ? std::string(errorText) : curl_easy_strerror(code)};
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299) return Failed{"invalidHTTPResponse"};
    return Fetched{std::move(transfer.data)};
}

// Whole milliseconds until the deadline; 0 once it has passed.
long remainingMilliseconds(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<long>(left.count()) : 0L;
}

Outcome fetchHTTPS(const RemoteUpdateFetcher& fetcher, const RemoteUpdateEndpoint& endpoint) {
    constexpr double longestTimeoutSeconds = 365.0 * 24 * 3600;
    const double seconds = std::isnan(fetcher.timeoutSeconds) ? 0.0
                                                               : std::clamp(fetcher.timeoutSeconds, 0.0, longestTimeoutSeconds);
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<long long>(std::ceil(seconds * 1000.0)));
    initialiseCurlOnce();

    WebAddress address = endpoint.url;
    for (int hop = 0;; ++hop) {
        const long left = remainingMilliseconds(deadline);
        if (left <= 0) return TimedOut{};
        Outcome outcome = requestOnce(address, endpoint.maximumBytes, left, fetcher.sessionConfiguration);
        auto* redirect = std::get_if<Redirected>(&outcome);
        if (!redirect) return outcome;
        if (hop >= RemoteUpdateFetcher::maximumRedirects) return Failed{"too many redirects."};
        // Every hop passes the policy again; a file address is never followed, whatever it allows.
        const auto target = WebAddress::parse(redirect->location);
        if (!target) return Failed{"redirect refused: the new address is not valid."};
        if (target->isFileURL()) return Failed{"redirect refused: Update endpoints must use HTTPS."};
        const auto check = fetcher.policy.validate({endpoint.kind, *target, endpoint.maximumBytes});
        if (check.status != DatabaseUpdateStatus::applied) return Failed{"redirect refused: " + check.message};
        address = *target;
    }
}

} // namespace

RemoteUpdateFetchResult RemoteUpdateFetcher::fetch(const RemoteUpdateEndpoint& endpoint) const {
    const auto check = policy.validate(endpoint);
    if (check.status != DatabaseUpdateStatus::applied) {
        return {endpoint, DatabaseUpdateStatus::rejected, std::nullopt, check.message};
    }
    try {
        if (endpoint.url.isFileURL()) return resultOf(endpoint, readLocalFile(endpoint));
        return resultOf(endpoint, fetchHTTPS(*this, endpoint));
    } catch (const std::exception& error) {
        return resultOf(endpoint, Failed{error.what()});
    }
}

RemoteUpdateEndpoint updateServiceEndpoint(RemoteUpdateKind kind, const WebAddress& baseURL) {
    const std::string& text = baseURL.text();
    // The path runs from the end of the authority (when there is one) to a query or fragment.
    const std::size_t tailStart = std::min(text.find_first_of("?#"), text.size());
    std::size_t pathStart = 0;
    if (const auto slashes = text.find("//"); slashes != std::string::npos && slashes < tailStart &&
                                              (slashes == 0 || text[slashes - 1] == ':')) {
        pathStart = std::min(text.find('/', slashes + 2), tailStart);
    }
    std::size_t pathEnd = tailStart;
    while (pathEnd > pathStart && text[pathEnd - 1] == '/') --pathEnd;
    std::string formed = text.substr(0, pathEnd);
    formed += '/';
    formed += relativePath(kind);
    formed += text.substr(tailStart);
    auto address = WebAddress::parse(formed);
    // The relative paths hold only characters an address may hold, so the result always parses.
    return {kind, address ? std::move(*address) : baseURL, byteLimit(kind)};
}

void to_json(Json& json, const RemoteUpdateFetchResult& result) {
    json = Json::object();
    json["endpoint"] = result.endpoint;
    json["status"] = result.status;
    if (result.data) json["data"] = encodeBase64(*result.data);
    json["message"] = result.message;
}

void from_json(const Json& json, RemoteUpdateFetchResult& result) {
    result.endpoint = requireMember<RemoteUpdateEndpoint>(json, "endpoint");
    result.status = requireMember<DatabaseUpdateStatus>(json, "status");
    result.data.reset();
    if (const auto text = optionalMember<std::string>(json, "data")) {
        auto bytes = decodeBase64(*text);
        if (!bytes) throw CorvaneError("Key \"data\" is not standard Base64.");
        result.data = std::move(*bytes);
    }
    result.message = requireMember<std::string>(json, "message");
}

} // namespace corvane
