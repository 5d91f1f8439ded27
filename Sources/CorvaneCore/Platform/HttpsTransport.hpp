#pragma once

// The one HTTPS exchange every network caller goes through (update fetcher, backend client, ...).
// It carries the rules no caller may loosen; each caller adds only its own policy (which hosts,
// whether to follow a redirect, which statuses have a body worth reading, the cap, the time-out):
//
//   * https only, certificate and host-name verification always on; each exchange has a fresh
//     handle, so no connection, cookie or cached answer is shared between two exchanges;
//   * redirects are never followed here: a 3xx comes back with its Location, and a caller that
//     follows one checks the new address against its policy and asks again;
//   * the address is read by libcurl and must name exactly the host the caller vetted, so a text
//     that two URL readers would split differently never reaches another host;
//   * the byte cap holds while the body streams: an announced length above the cap ends the
//     exchange before any body byte is read, and the running total is tested before each chunk
//     is kept, so no more than the cap is ever held;
//   * one time-out bounds the whole exchange, connection included;
//   * no compressed answers are asked for (a compressed body would slip past the cap);
//   * a body may stream straight into a file the caller opened (a large download is never held
//     in memory); the cap holds on the bytes written, and the caller removes the file on failure.
//
// performHttpsExchange() blocks the calling thread until the outcome is known and never throws.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace corvane {

// How the HTTPS transfers of a caller are made.
struct HttpsSessionConfiguration {
    // The certificates that may anchor the server's chain, as a PEM file. Absent: the system's
    // trust store. Verification itself can never be switched off.
    std::optional<std::filesystem::path> certificateAuthorityFile;
    // Absent: the proxy the environment names (https_proxy, no_proxy); empty: no proxy at all;
    // otherwise the proxy to use.
    std::optional<std::string> proxy;

    bool operator==(const HttpsSessionConfiguration&) const = default;
};

// Which answers have their body read. A body that is not read is never held, whatever its size.
enum class HttpsBodyReading {
    successOnly, // 2xx only; other statuses come back with an empty body
    everyStatus, // the body of any final status (redirects included) is read under the cap
};

struct HttpsRequest {
    std::string url;           // an absolute https address
    std::string expectedHost;  // the host the caller's policy approved, compared ignoring ASCII case
    std::string method = "GET";
    std::vector<std::string> headerLines; // "Name: value"; a name given here replaces the default
    std::optional<std::string> body;      // sent as is; absent sends none
    std::string userAgent = "Corvane/1";
    std::int64_t maximumResponseBytes = 0; // at least 1
    long timeoutMilliseconds = 0;          // 0 or less times out at once
    HttpsBodyReading bodyReading = HttpsBodyReading::successOnly;
    // Above 0: the connection must be made, and the server must send something (a header line or
    // body bytes) at least every this many milliseconds, besides the whole-exchange time-out;
    // longer silence ends the exchange as timedOut.
    long connectAndIdleTimeoutMilliseconds = 0;
    // With an idle limit: how many bytes (header lines and body together) count as "something"
    // within one idle period. A server that trickles fewer in that time is as good as silent and
    // ends the exchange the same way. Below 1 counts as 1: any byte.
    std::int64_t idleProgressBytes = 1;
    // Plain http is allowed too when the host is the loopback address 127.0.0.1, ::1 or
    // "localhost" (a local test server or a local bridge); every other host stays https only.
    bool allowsPlainHttpToLoopback = false;
    // At least 0: a read body is written to this open file as it arrives instead of being kept
    // (the response's body stays empty); a failed write ends the exchange as failed.
    int bodyFileDescriptor = -1;
    // Called after each kept chunk with the body bytes kept so far and the announced length
    // (-1 when the server announced none).
    std::function<void(std::int64_t received, std::int64_t announced)> bodyProgress;
    // Asked on the calling thread about once a second, and as data moves, while the exchange runs;
    // true ends it at once as failed ("the transfer was stopped."), as when the app quits.
    std::function<bool()> stopRequested;
};

struct HttpsResponse {
    long statusCode = 0;
    std::optional<std::string> location; // the final answer's Location header, as sent
    std::string body;                    // empty when the status's body is not read
    // The final answer's header fields in the order sent, names as sent, values trimmed.
    std::vector<std::pair<std::string, std::string>> headers;
};

struct HttpsFailure {
    enum class Kind {
        responseTooLarge, // announced or received bytes above the cap
        timedOut,         // no outcome within the time-out
        refused,          // the request itself was refused before any connection (text says why)
        failed,           // network, TLS or protocol failure; text is libcurl's own
    };
    Kind kind = Kind::failed;
    std::string text;
};

using HttpsOutcome = std::variant<HttpsResponse, HttpsFailure>;

HttpsOutcome performHttpsExchange(const HttpsRequest& request,
                                  const HttpsSessionConfiguration& configuration) noexcept;

// The absolute address a reference names when resolved against an absolute base (RFC 3986, as
// libcurl resolves a Location); nothing when either cannot be read.
std::optional<std::string> resolveWebReference(const std::string& base, const std::string& reference);

} // namespace corvane
