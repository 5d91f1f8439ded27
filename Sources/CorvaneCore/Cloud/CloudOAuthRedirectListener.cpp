/*
 * Runs a small HTTP server on an IPv4 loopback port and waits for the browser redirect that ends a
 * sign-in. start() opens the socket and a wake pipe and launches the thread that runs serve().
 * That thread reads requests, lets answer() judge them, sends the pages and stores a finishing
 * result through finish(), which wakes waitForCallback(). The expected state, the result and the
 * stop flag are shared between threads under lock_. expectState() belongs between start() and
 * opening the browser, because a request is judged against the state set at that moment.
 */
#include "CorvaneCore/Cloud/CloudOAuthRedirectListener.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "CorvaneCore/Cloud/CloudURL.hpp"

namespace corvane {

namespace {

using CloudListenerClock = std::chrono::steady_clock;

constexpr std::string_view kCloudListenerSuccessPage =
    "<html><body><p>Corvane received the authorization. You can close this window.</p></body></html>";
constexpr std::string_view kCloudListenerMissingPage = "<html><body><p>Missing code or state.</p></body></html>";
constexpr std::string_view kCloudListenerNotFoundPage = "<html><body><p>Not found.</p></body></html>";
constexpr std::string_view kCloudListenerBadRequestPage = "<html><body><p>Bad request.</p></body></html>";

CloudOAuthRedirectAnswer cloudListenerPage(int status, std::string_view body) {
    CloudOAuthRedirectAnswer answer;
    answer.status = status;
    answer.statusText = status == 200 ? "200 OK" : status == 404 ? "404 Not Found" : "400 Bad Request";
    answer.body = std::string(body);
    return answer;
}

// Splits at CRLF and drops empty lines, so blank lines before the request line are skipped; a last
// piece without CRLF is kept. The views point into `text`, which must outlive them.
std::vector<std::string_view> cloudListenerLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find("\r\n");
        const auto line = text.substr(0, end);
        if (!line.empty()) lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 2);
    }
    return lines;
}

using CloudListenerQueryItems = std::vector<std::pair<std::string, std::optional<std::string>>>;

// An absent name and a name without a value both give none, so callers cannot tell them apart.
std::optional<std::string> cloudListenerFirstValue(const CloudListenerQueryItems& items, std::string_view name) {
    for (const auto& [itemName, value] : items) {
        if (itemName == name) return value;
    }
    return std::nullopt;
}

std::size_t cloudListenerCount(const CloudListenerQueryItems& items, std::string_view name) {
    return static_cast<std::size_t>(
        std::count_if(items.begin(), items.end(), [name](const auto& item) { return item.first == name; }));
}

// The blank line after the headers is enough, as the answer depends on the request line alone; a
// body is not waited for.
bool cloudListenerHeaderComplete(const std::string& buffer) { return buffer.find("\r\n\r\n") != std::string::npos; }

void cloudListenerSendAndClose(UniqueFileDescriptor connection, const std::string& response) {
    // Back to blocking with a short send time-out: the page is small, a stalled peer is dropped.
    const int flags = ::fcntl(connection.get(), F_GETFL);
    if (flags >= 0) ::fcntl(connection.get(), F_SETFL, flags & ~O_NONBLOCK);
    timeval sendTimeout{2, 0};
    ::setsockopt(connection.get(), SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof sendTimeout);
    std::size_t sent = 0;
    while (sent < response.size()) {
        // Without MSG_NOSIGNAL, a browser that closed early would raise SIGPIPE, which by default
        // ends the process. A partial write goes on from `sent`, and a send that times out returns
        // an error and ends the loop.
        const auto written = ::send(connection.get(), response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) break;
        sent += static_cast<std::size_t>(written);
    }
    ::shutdown(connection.get(), SHUT_WR);
}

// `done` means ready to be answered, for whatever reason; readFailed additionally makes that
// answer a 400.
struct CloudListenerConnection {
    UniqueFileDescriptor fd;
    std::string buffer;
    CloudListenerClock::time_point deadline;
    bool done = false;
    bool readFailed = false;
};

} // namespace

std::string CloudOAuthRedirectAnswer::responseText() const {
    std::string text = "HTTP/1.1 " + statusText + "\r\n";
    text += "Content-Type: text/html; charset=utf-8\r\n";
    text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    text += "Connection: close\r\n\r\n";
    text += body;
    return text;
}

// Works byte by byte. The replaced characters are all ASCII, so multi-byte UTF-8 sequences pass
// through whole.
std::string CloudOAuthRedirectListener::escapeHTML(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

// Judges one request without touching the listener's shared state. The result carries a callback
// or a failure only when the request ends the sign-in; other requests just get a page and the
// listener goes on.
CloudOAuthRedirectAnswer CloudOAuthRedirectListener::answer(std::string_view request, bool readFailed,
                                                            const std::optional<std::string>& expectedState) {
    if (readFailed) return cloudListenerPage(400, kCloudListenerBadRequestPage);
    const auto lines = cloudListenerLines(request);
    if (lines.empty()) return cloudListenerPage(400, kCloudListenerBadRequestPage);
    std::vector<std::string_view> pieces;
    // "GET /callback?code=a&state=b HTTP/1.1" gives three pieces, of which the first two are used.
    // Repeated spaces add no empty piece.
    for (std::string_view line = lines.front(); !line.empty();) {
        const auto space = line.find(' ');
        if (space != 0) pieces.push_back(line.substr(0, space));
        if (space == std::string_view::npos) break;
        line.remove_prefix(space + 1);
    }
    const std::string_view method = pieces.empty() ? std::string_view{} : pieces[0];
    const std::string_view target = pieces.size() > 1 ? pieces[1] : std::string_view{};
    if (method != "GET") return cloudListenerPage(404, kCloudListenerNotFoundPage);
    const auto parts = splitCloudURL(target);
    if (parts.path != "/callback") return cloudListenerPage(404, kCloudListenerNotFoundPage);

    const auto items = cloudQueryItems(parts.query.value_or(""));
    // Two codes or two states leave open which one the sign-in would take: neither is.
    if (cloudListenerCount(items, "code") > 1 || cloudListenerCount(items, "state") > 1) {
        return cloudListenerPage(400, kCloudListenerBadRequestPage);
    }
    const auto error = cloudListenerFirstValue(items, "error");
    const auto code = cloudListenerFirstValue(items, "code");
    const auto state = cloudListenerFirstValue(items, "state");
    // The state must be present in either case; its value is compared only once an expected one is
    // set.
    const bool stateMatches = state && (!expectedState || *state == *expectedState);

    if (error) {
        // Only the sign-in's own redirect may end it, with an error as with a code.
        if (!stateMatches) return cloudListenerPage(400, kCloudListenerBadRequestPage);
        // The error text comes from the query, so the page gets it escaped, while the failure
        // below keeps it as received.
        auto page = cloudListenerPage(200, "<html><body><p>Authorization failed: " + escapeHTML(*error) +
                                               ". You can close this window.</p></body></html>");
        page.failure = CloudProviderClientError::providerRejected(*error);
        return page;
    }
    if (!code || !state || code->empty() || state->empty()) return cloudListenerPage(400, kCloudListenerMissingPage);
    if (!stateMatches) return cloudListenerPage(400, kCloudListenerBadRequestPage);
    auto page = cloudListenerPage(200, kCloudListenerSuccessPage);
    page.callback = CloudOAuthCallback{*code, *state};
    return page;
}

CloudOAuthRedirectListener::~CloudOAuthRedirectListener() { stop(); }

int CloudOAuthRedirectListener::start() {
    std::lock_guard guard(lock_);
    if (stopping_) throw CloudProviderClientError::authorizationCancelled();
    if (started_) throw CloudProviderClientError::authorizationListenerFailed();
    // Set before the socket is tried, so a failed start cannot be repeated on the same object.
    started_ = true;

    UniqueFileDescriptor listening(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!listening.valid()) throw CloudProviderClientError::authorizationListenerFailed();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, and getsockname reads it back. The socket already
    // listens when the port is returned, so an early browser connection waits in the queue.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(listening.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listening.get(), 16) != 0 ||
        ::getsockname(listening.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ntohs(address.sin_port) == 0) {
        throw CloudProviderClientError::authorizationListenerFailed();
    }
    int wake[2];
    // Non-blocking, so that stop(), which writes while holding lock_, cannot hang on a full pipe.
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) throw CloudProviderClientError::authorizationListenerFailed();
    wakeRead_.reset(wake[0]);
    wakeWrite_.reset(wake[1]);
    listening_ = std::move(listening);
    try {
        // serve() uses the descriptors without the lock, so they must be in place before the
        // thread exists.
        thread_ = std::thread([this] { serve(); });
    } catch (const std::exception&) {
        throw CloudProviderClientError::authorizationListenerFailed();
    }
    return ntohs(address.sin_port);
}

void CloudOAuthRedirectListener::expectState(const std::string& state) {
    std::lock_guard guard(lock_);
    expectedState_ = state;
}

CloudOAuthCallback CloudOAuthRedirectListener::waitForCallback(double timeoutSeconds) {
    // The upper bound keeps the conversion to clock ticks from overflowing: 1.0e7 s is 1.0e16 ns,
    // well inside 64 bits.
    const double seconds = std::isnan(timeoutSeconds) ? 0.0 : std::clamp(timeoutSeconds, 0.0, 1.0e7);
    std::unique_lock guard(lock_);
    const auto deadline = CloudListenerClock::now() + std::chrono::duration_cast<CloudListenerClock::duration>(
                                                          std::chrono::duration<double>(seconds));
    // The condition is tested before sleeping, so a result that arrived before this call is
    // returned at once.
    resultArrived_.wait_until(guard, deadline,
                              [this] { return callback_.has_value() || failure_.has_value() || stopping_; });
    // A stored result goes before the stop flag, so a callback that arrived just before stop()
    // still reaches the caller. It is not cleared, and a later call gets it again.
    if (failure_) throw *failure_;
    if (callback_) return *callback_;
    if (stopping_) throw CloudProviderClientError::authorizationCancelled();
    throw CloudProviderClientError::authorizationTimedOut();
}

void CloudOAuthRedirectListener::stop() noexcept {
    // Lets one caller at a time through, so two threads never join thread_ together.
    std::lock_guard stopping(stopLock_);
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
        if (wakeWrite_.valid()) {
            // The byte is never read back, so the pipe stays readable. A stop that falls between
            // the loop's flag check and its next poll therefore still wakes that poll.
            const char byte = 1;
            [[maybe_unused]] const auto written = ::write(wakeWrite_.get(), &byte, 1);
        }
        resultArrived_.notify_all();
    }
    // lock_ must be free here, because serve() takes it to see the flag and joining under it would
    // deadlock. The id check keeps the thread from joining itself.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
    std::lock_guard guard(lock_);
    listening_.reset();
}

void CloudOAuthRedirectListener::finish(const CloudOAuthRedirectAnswer& answer) {
    std::lock_guard guard(lock_);
    if (callback_ || failure_) return; // the first result wins
    callback_ = answer.callback;
    failure_ = answer.failure;
    resultArrived_.notify_all();
}

void CloudOAuthRedirectListener::serve() {
    std::vector<CloudListenerConnection> connections;
    while (true) {
        // Rebuilt in each round: entry 0 is the wake pipe, entry 1 the listening socket, and
        // connection i sits at entry i + 2.
        std::vector<pollfd> watched{{wakeRead_.get(), POLLIN, 0}, {listening_.get(), POLLIN, 0}};
        // With no open connection, poll waits without limit; otherwise it waits until the nearest
        // deadline.
        int waitMilliseconds = -1;
        const auto now = CloudListenerClock::now();
        for (const auto& connection : connections) {
            watched.push_back({connection.fd.get(), POLLIN, 0});
            // Rounded up, so 0.4 ms left waits 1 ms; rounding down would give 0 and spin until the
            // deadline. A deadline already past gives 0.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(connection.deadline - now).count();
            const int leftMilliseconds = static_cast<int>(std::clamp<long long>(left, 0, 60'000));
            waitMilliseconds = waitMilliseconds < 0 ? leftMilliseconds : std::min(waitMilliseconds, leftMilliseconds);
        }
        const int ready = ::poll(watched.data(), watched.size(), waitMilliseconds);
        // An interrupted poll goes on to the stop and deadline checks, but its revents mean
        // nothing, hence the `ready > 0` tests below.
        if (ready < 0 && errno != EINTR) break;
        {
            std::lock_guard guard(lock_);
            if (stopping_) break;
        }
        const std::size_t polled = connections.size(); // connections accepted below were not polled yet
        if (ready > 0 && (watched[1].revents & POLLIN)) {
            // Empties the queue of waiting connections; the non-blocking socket reports an error
            // when none is left, which ends this loop.
            while (true) {
                UniqueFileDescriptor accepted(::accept4(listening_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
                if (!accepted.valid()) break;
                if (connections.size() >= maximumOpenConnections) continue; // dropped at once
                connections.push_back(CloudListenerConnection{
                    std::move(accepted), {},
                    CloudListenerClock::now() + std::chrono::duration_cast<CloudListenerClock::duration>(
                                                    std::chrono::duration<double>(requestReadSeconds)),
                    false, false});
            }
        }
        for (std::size_t index = 0; index < connections.size(); ++index) {
            auto& connection = connections[index];
            // With two connections polled and one just accepted, index 2 would read entry 4 of a
            // four-entry list.
            const auto events = ready > 0 && index < polled ? watched[index + 2].revents : 0;
            if (events & (POLLIN | POLLHUP | POLLERR)) {
                char chunk[4096];
                // At least 1, because a connection that fills its buffer is marked done and
                // removed in the same round. A zero-length read would return 0 and look like a
                // closed peer.
                const std::size_t room = maximumRequestBytes - connection.buffer.size();
                const auto got = ::recv(connection.fd.get(), chunk, std::min(room, sizeof chunk), 0);
                if (got > 0) {
                    connection.buffer.append(chunk, static_cast<std::size_t>(got));
                    if (cloudListenerHeaderComplete(connection.buffer)) {
                        connection.done = true;
                    } else if (connection.buffer.size() >= maximumRequestBytes) {
                        // A request that does not fit is refused whole, never read in part.
                        connection.done = true;
                        connection.readFailed = true;
                    }
                } else if (got == 0) {
                    // The peer has finished sending. What arrived is judged as it stands, so a
                    // request line without the closing blank line can still be answered.
                    connection.done = true;
                } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                    connection.done = true;
                    connection.readFailed = true;
                }
            }
            if (!connection.done && CloudListenerClock::now() >= connection.deadline) {
                // Its header never ended in time: refused like a request that did not fit.
                connection.done = true;
                connection.readFailed = true;
            }
        }
        bool finished = false;
        for (auto& connection : connections) {
            if (!connection.done) continue;
            std::optional<std::string> expected;
            {
                // The state is copied so that neither judging nor the possibly slow send holds the
                // lock.
                std::lock_guard guard(lock_);
                expected = expectedState_;
            }
            const auto reply = answer(connection.buffer, connection.readFailed, expected);
            // The page goes out before finish() wakes the waiter, so the browser is served before
            // the sign-in continues. No other connection is read meanwhile.
            cloudListenerSendAndClose(std::move(connection.fd), reply.responseText());
            if (reply.finishes()) {
                finish(reply);
                finished = true;
                break;
            }
        }
        std::erase_if(connections, [](const CloudListenerConnection& connection) { return connection.done; });
        if (finished) break; // finishing stops listening at once
    }
    // Listening ends with the loop; connections still open close without an answer.
    std::lock_guard guard(lock_);
    listening_.reset();
}

} // namespace corvane
