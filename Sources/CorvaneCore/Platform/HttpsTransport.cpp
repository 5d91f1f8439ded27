#include "CorvaneCore/Platform/HttpsTransport.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <string_view>

#include <unistd.h>

#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Platform/CurlLibrary.hpp"

namespace corvane {

namespace {

struct HttpsCurlUrlDeleter {
    void operator()(CURLU* url) const { curlApi().url_cleanup(url); }
};
using HttpsCurlUrl = std::unique_ptr<CURLU, HttpsCurlUrlDeleter>;

struct HttpsCurlEasyDeleter {
    void operator()(CURL* handle) const { curlApi().easy_cleanup(handle); }
};

struct HttpsCurlMultiDeleter {
    void operator()(CURLM* multi) const { curlApi().multi_cleanup(multi); }
};

struct HttpsCurlListDeleter {
    void operator()(curl_slist* list) const { curlApi().slist_free_all(list); }
};

struct HttpsCurlStringDeleter {
    void operator()(char* text) const { curlApi().free(text); }
};
using HttpsCurlString = std::unique_ptr<char, HttpsCurlStringDeleter>;

HttpsCurlUrl httpsParseWithCurl(const std::string& text) {
    HttpsCurlUrl url(curlApi().url());
    if (!url || curlApi().url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return nullptr;
    return url;
}

std::optional<std::string> httpsCurlPart(CURLU* url, CURLUPart part) {
    char* raw = nullptr;
    if (curlApi().url_get(url, part, &raw, 0) != CURLUE_OK || raw == nullptr) return std::nullopt;
    HttpsCurlString owned(raw);
    return std::string(owned.get());
}

std::string httpsUnbracketedLowercased(std::string_view host) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    return asciiLowercased(host);
}

bool httpsHoldsLineBreakOrNul(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// An HTTP method is a token: letters, digits and a few marks, never blank.
bool httpsIsMethodToken(std::string_view method) {
    if (method.empty()) return false;
    for (const char c : method) {
        const bool letterOrDigit = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!letterOrDigit && std::string_view("!#$%&'*+-.^_`|~").find(c) == std::string_view::npos) return false;
    }
    return true;
}

// The state one exchange shares with libcurl's callbacks (all on the calling thread).
struct HttpsExchangeState {
    CURL* handle = nullptr;
    std::int64_t maximumBytes = 0;
    HttpsBodyReading bodyReading = HttpsBodyReading::successOnly;
    std::optional<std::string> location; // of the current block of headers
    std::vector<std::pair<std::string, std::string>> headers; // of the current block
    long statusCode = 0;                 // of the final block, once its headers are complete
    std::string data;
    int bodyFileDescriptor = -1;
    std::int64_t received = 0;  // body bytes kept (in `data` or in the file)
    std::int64_t announced = -1;
    const std::function<void(std::int64_t, std::int64_t)>* bodyProgress = nullptr;
    const std::function<bool()>* stopRequested = nullptr;
    std::optional<HttpsOutcome> stopped; // set by a callback that ended the exchange; the first one wins
    // The idle watch: when the current idle period began, and the bytes that arrived in it since.
    std::chrono::steady_clock::time_point lastArrival = std::chrono::steady_clock::now();
    std::int64_t bytesSinceArrival = 0;
    std::int64_t idleProgressBytes = 1;
};

// A header line or body chunk arrived: once the bytes of the current idle period reach the
// amount that counts as progress, a new period begins.
void httpsNoteArrival(HttpsExchangeState& exchange, std::size_t length) {
    exchange.bytesSinceArrival += static_cast<std::int64_t>(length);
    if (exchange.bytesSinceArrival < exchange.idleProgressBytes) return;
    exchange.lastArrival = std::chrono::steady_clock::now();
    exchange.bytesSinceArrival = 0;
}

std::string_view httpsTrimmedHeaderValue(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
        text.remove_suffix(1);
    }
    return text;
}

// Called once per header line; the empty line closes a block. Only the final answer's block
// decides: interim 1xx answers are skipped.
std::size_t httpsOnHeader(char* buffer, std::size_t size, std::size_t count, void* context) {
    auto& exchange = *static_cast<HttpsExchangeState*>(context);
    const std::size_t length = size * count;
    httpsNoteArrival(exchange, length);
    const std::string_view line(buffer, length);
    if (asciiStartsWithIgnoringCase(line, "http/")) {
        exchange.location.reset(); // a new block of headers begins
        exchange.headers.clear();
        return length;
    }
    if (asciiStartsWithIgnoringCase(line, "location:")) {
        exchange.location = std::string(httpsTrimmedHeaderValue(line.substr(9)));
    }
    if (line != "\r\n" && line != "\n") {
        const auto colon = line.find(':');
        if (colon != std::string_view::npos && colon > 0) {
            exchange.headers.emplace_back(std::string(line.substr(0, colon)),
                                          std::string(httpsTrimmedHeaderValue(line.substr(colon + 1))));
        }
        return length;
    }
    long code = 0;
    curlApi().easy_getinfo(exchange.handle, CURLINFO_RESPONSE_CODE, &code);
    if (code < 200) return length;
    exchange.statusCode = code;
    if (exchange.bodyReading == HttpsBodyReading::successOnly && code > 299) {
        exchange.stopped = HttpsResponse{code, exchange.location, {}, exchange.headers};
        return 0;
    }
    curl_off_t announced = -1;
    curlApi().easy_getinfo(exchange.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    if (announced > exchange.maximumBytes) {
        exchange.stopped = HttpsFailure{HttpsFailure::Kind::responseTooLarge, {}};
        return 0;
    }
    exchange.announced = announced >= 0 ? static_cast<std::int64_t>(announced) : -1;
    return length;
}

// Writes the whole chunk to the caller's file; 0 or the errno of the failure.
int httpsWriteChunk(int fd, const char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t written = ::write(fd, bytes, count);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
    return 0;
}

// The body as it streams: a chunk that would pass the cap is not kept and ends the exchange.
std::size_t httpsOnBody(char* buffer, std::size_t size, std::size_t count, void* context) {
    auto& exchange = *static_cast<HttpsExchangeState*>(context);
    const std::size_t length = size * count;
    httpsNoteArrival(exchange, length);
    if (exchange.stopped) return 0;
    if (static_cast<std::uint64_t>(exchange.received) + length > static_cast<std::uint64_t>(exchange.maximumBytes)) {
        exchange.stopped = HttpsFailure{HttpsFailure::Kind::responseTooLarge, {}};
        return 0;
    }
    if (exchange.bodyFileDescriptor >= 0) {
        if (const int error = httpsWriteChunk(exchange.bodyFileDescriptor, buffer, length); error != 0) {
            exchange.stopped = HttpsFailure{HttpsFailure::Kind::failed, std::string("could not write the body: ") + std::strerror(error)};
            return 0;
        }
    } else {
        exchange.data.append(buffer, length);
    }
    exchange.received += static_cast<std::int64_t>(length);
    if (exchange.bodyProgress && *exchange.bodyProgress) (*exchange.bodyProgress)(exchange.received, exchange.announced);
    return length;
}

HttpsFailure httpsRefused(std::string text) { return {HttpsFailure::Kind::refused, std::move(text)}; }

// libcurl's transfer callback, called about once a second even while nothing arrives: a non-zero
// answer aborts the transfer.
int httpsOnTransferInfo(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& exchange = *static_cast<HttpsExchangeState*>(context);
    if (!exchange.stopRequested || !*exchange.stopRequested || !(*exchange.stopRequested)()) return 0;
    if (!exchange.stopped) exchange.stopped = HttpsFailure{HttpsFailure::Kind::failed, "the transfer was stopped."};
    return 1;
}

// Runs the transfer on the calling thread. With an idle limit, the transfer is driven here so that
// a server silent for that long (no header line, no body byte, or fewer bytes than count as
// progress) ends it as timed out to the millisecond; libcurl's own low-speed check counts whole
// seconds only.
CURLcode httpsPerform(CURL* curl, HttpsExchangeState& exchange, long idleMilliseconds) {
    if (idleMilliseconds <= 0) return curlApi().easy_perform(curl);
    std::unique_ptr<CURLM, HttpsCurlMultiDeleter> multi(curlApi().multi_init());
    if (!multi || curlApi().multi_add_handle(multi.get(), curl) != CURLM_OK) return CURLE_OUT_OF_MEMORY;
    struct Detach {
        CURLM* multi;
        CURL* easy;
        ~Detach() { curlApi().multi_remove_handle(multi, easy); }
    } detach{multi.get(), curl};
    const std::chrono::milliseconds idle(idleMilliseconds);
    exchange.lastArrival = std::chrono::steady_clock::now();
    exchange.bytesSinceArrival = 0;
    while (true) {
        int running = 0;
        if (curlApi().multi_perform(multi.get(), &running) != CURLM_OK) return CURLE_OUT_OF_MEMORY;
        if (running == 0) break;
        const auto silent = std::chrono::steady_clock::now() - exchange.lastArrival;
        if (silent >= idle) {
            if (!exchange.stopped) exchange.stopped = HttpsFailure{HttpsFailure::Kind::timedOut, {}};
            return CURLE_OPERATION_TIMEDOUT;
        }
        // libcurl shortens the wait to its own next deadline (the whole-exchange time-out).
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(idle - silent).count();
        if (curlApi().multi_poll(multi.get(), nullptr, 0, static_cast<int>(std::min<long long>(left, 1000)), nullptr) != CURLM_OK) {
            return CURLE_OUT_OF_MEMORY;
        }
    }
    int queued = 0;
    while (const CURLMsg* message = curlApi().multi_info_read(multi.get(), &queued)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == curl) return message->data.result;
    }
    return CURLE_GOT_NOTHING;
}

HttpsOutcome httpsExchangeOnce(const HttpsRequest& request, const HttpsSessionConfiguration& configuration) {
    if (request.maximumResponseBytes < 1) return httpsRefused("the response limit is not positive.");
    if (request.timeoutMilliseconds <= 0) return HttpsFailure{HttpsFailure::Kind::timedOut, {}};
    if (!httpsIsMethodToken(request.method)) return httpsRefused("the request method is not valid.");
    for (const auto& line : request.headerLines) {
        if (httpsHoldsLineBreakOrNul(line)) return httpsRefused("a request header holds a line break.");
    }
    if (httpsHoldsLineBreakOrNul(request.userAgent)) return httpsRefused("a request header holds a line break.");

    if (curlLibrary() == nullptr) return HttpsFailure{HttpsFailure::Kind::failed, kCurlLibraryMissing};
    // Connect only where the caller's policy looked: libcurl must read the same host and https.
    HttpsCurlUrl url = httpsParseWithCurl(request.url);
    const auto scheme = url ? httpsCurlPart(url.get(), CURLUPART_SCHEME) : std::nullopt;
    const auto host = url ? httpsCurlPart(url.get(), CURLUPART_HOST) : std::nullopt;
    if (!url || !host || host->empty() || httpsUnbracketedLowercased(*host) != httpsUnbracketedLowercased(request.expectedHost)) {
        return httpsRefused("the address could not be read unambiguously.");
    }
    const auto unbracketedHost = httpsUnbracketedLowercased(*host);
    const bool plainHttpAllowed = request.allowsPlainHttpToLoopback &&
                                  (unbracketedHost == "127.0.0.1" || unbracketedHost == "::1" || unbracketedHost == "localhost");
    const bool plainHttp = scheme && plainHttpAllowed && asciiEqualsIgnoringCase(*scheme, "http");
    if (!scheme || (!plainHttp && !asciiEqualsIgnoringCase(*scheme, "https"))) {
        return httpsRefused("only HTTPS addresses are contacted.");
    }

    std::unique_ptr<CURL, HttpsCurlEasyDeleter> handle(curlApi().easy_init());
    if (!handle) return HttpsFailure{HttpsFailure::Kind::failed, "the network library could not start a transfer."};
    CURL* curl = handle.get();

    std::unique_ptr<curl_slist, HttpsCurlListDeleter> headers;
    // Appending to a list returns its unchanged head, or nothing (the list untouched) on failure.
    const auto append = [&headers](const char* line) {
        curl_slist* head = curlApi().slist_append(headers.get(), line);
        if (head && !headers) headers.reset(head);
        return head != nullptr;
    };
    bool namesExpect = false;
    for (const auto& line : request.headerLines) {
        namesExpect = namesExpect || asciiStartsWithIgnoringCase(line, "expect:");
        if (!append(line.c_str())) return HttpsFailure{HttpsFailure::Kind::failed, "the network library could not start a transfer."};
    }
    // A body is sent at once rather than after a "100 Continue" round trip.
    if (!namesExpect && request.body && !append("Expect:")) {
        return HttpsFailure{HttpsFailure::Kind::failed, "the network library could not start a transfer."};
    }

    HttpsExchangeState exchange;
    exchange.handle = curl;
    exchange.maximumBytes = request.maximumResponseBytes;
    exchange.bodyReading = request.bodyReading;
    exchange.bodyFileDescriptor = request.bodyFileDescriptor;
    exchange.bodyProgress = &request.bodyProgress;
    exchange.stopRequested = &request.stopRequested;
    exchange.idleProgressBytes = std::max<std::int64_t>(1, request.idleProgressBytes);
    char errorText[CURL_ERROR_SIZE] = {};

    curlApi().easy_setopt(curl, CURLOPT_CURLU, url.get());
    curlApi().easy_setopt(curl, CURLOPT_PROTOCOLS_STR, plainHttp ? "http" : "https");
    curlApi().easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curlApi().easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curlApi().easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curlApi().easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    std::string caFile;
    if (configuration.certificateAuthorityFile) {
        caFile = configuration.certificateAuthorityFile->string();
        curlApi().easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
    }
    if (configuration.proxy) curlApi().easy_setopt(curl, CURLOPT_PROXY, configuration.proxy->c_str());
    curlApi().easy_setopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curlApi().easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curlApi().easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    curlApi().easy_setopt(curl, CURLOPT_TIMEOUT_MS, request.timeoutMilliseconds);
    curlApi().easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, request.timeoutMilliseconds);
    // Silence for longer than the idle limit is watched by httpsPerform.
    if (request.connectAndIdleTimeoutMilliseconds > 0) {
        curlApi().easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, request.connectAndIdleTimeoutMilliseconds);
    }
    curlApi().easy_setopt(curl, CURLOPT_USERAGENT, request.userAgent.c_str());
    if (request.body || request.method == "POST") {
        // libcurl reads the body from the request itself during the transfer; it is not copied.
        curlApi().easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body ? request.body->size() : 0));
        curlApi().easy_setopt(curl, CURLOPT_POSTFIELDS, request.body ? request.body->c_str() : "");
        if (request.method != "POST") curlApi().easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    } else if (request.method == "HEAD") {
        curlApi().easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else if (request.method != "GET") {
        curlApi().easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    if (headers) curlApi().easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curlApi().easy_setopt(curl, CURLOPT_HEADERFUNCTION, httpsOnHeader);
    curlApi().easy_setopt(curl, CURLOPT_HEADERDATA, &exchange);
    curlApi().easy_setopt(curl, CURLOPT_WRITEFUNCTION, httpsOnBody);
    curlApi().easy_setopt(curl, CURLOPT_WRITEDATA, &exchange);
    curlApi().easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    if (request.stopRequested) {
        curlApi().easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, httpsOnTransferInfo);
        curlApi().easy_setopt(curl, CURLOPT_XFERINFODATA, &exchange);
        curlApi().easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    }
    // A body streamed to disk is read in larger chunks: fewer callbacks and writes per byte.
    if (request.bodyFileDescriptor >= 0) curlApi().easy_setopt(curl, CURLOPT_BUFFERSIZE, 262'144L);

    const CURLcode code = httpsPerform(curl, exchange, request.connectAndIdleTimeoutMilliseconds);
    if (exchange.stopped) return std::move(*exchange.stopped);
    if (code == CURLE_OPERATION_TIMEDOUT) return HttpsFailure{HttpsFailure::Kind::timedOut, {}};
    if (code != CURLE_OK) {
        return HttpsFailure{HttpsFailure::Kind::failed, errorText[0] != '\0' ? std::string(errorText) : curlApi().easy_strerror(code)};
    }
    if (exchange.statusCode < 200) return HttpsFailure{HttpsFailure::Kind::failed, "the server sent no final answer."};
    return HttpsResponse{exchange.statusCode, std::move(exchange.location), std::move(exchange.data),
                         std::move(exchange.headers)};
}

} // namespace

HttpsOutcome performHttpsExchange(const HttpsRequest& request, const HttpsSessionConfiguration& configuration) noexcept {
    try {
        return httpsExchangeOnce(request, configuration);
    } catch (const std::exception& error) {
        return HttpsFailure{HttpsFailure::Kind::failed, error.what()};
    }
}

std::optional<std::string> resolveWebReference(const std::string& base, const std::string& reference) {
    if (curlLibrary() == nullptr) return std::nullopt;
    HttpsCurlUrl target = httpsParseWithCurl(base);
    if (!target || curlApi().url_set(target.get(), CURLUPART_URL, reference.c_str(), 0) != CURLUE_OK) return std::nullopt;
    return httpsCurlPart(target.get(), CURLUPART_URL);
}

} // namespace corvane
