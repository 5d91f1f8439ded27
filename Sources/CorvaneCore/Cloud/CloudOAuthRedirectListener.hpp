#pragma once

// The loopback end of a browser sign-in. The provider sends the browser back to
// "http://127.0.0.1:<port>/callback?code=...&state=..."; the listener takes a free port on the IPv4
// loopback address, answers the browser with a small HTML page and hands the code to the sign-in.
//
// The sign-in tells the receiver its state before the browser opens. Only a redirect that brings
// that state back finishes the wait: with the code (success) or with the provider's "error" (the
// failure providerRejected). A callback whose state is missing or wrong, error callbacks
// included, is answered 400 "Bad request." and listening goes on, so a page that guesses the port
// can neither end nor steer the sign-in. Other paths get 404, a callback without code or state, or
// with either empty, 400 "Missing code or state.", and one that repeats "code" or "state" 400 "Bad
// request.".
//
// One thread polls the listening socket and every connection; each request is read to the end of
// its header (at most 16,384 bytes, at most 10 s), so an idle browser pre-connection never delays
// the redirect behind it. A request whose header does not end within those limits is refused with
// 400 "Bad request.", never interpreted from the part that arrived. A listener serves one sign-in: start() once, expectState(),
// waitForCallback() once, stop() whatever happened (it stops itself once it has a result).
//
// stop() may also come from another thread to cancel the sign-in: the socket closes, a wait under
// way ends with authorizationCancelled (unless a result had already arrived), and a start() after
// it throws authorizationCancelled without listening.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "CorvaneCore/Cloud/CloudProviderClientError.hpp"
#include "CorvaneCore/Foundation/UniqueFileDescriptor.hpp"

namespace corvane {

struct CloudOAuthCallback {
    std::string code;
    std::string state;

    bool operator==(const CloudOAuthCallback&) const = default;
};

class CloudOAuthRedirectReceiving {
public:
    virtual ~CloudOAuthRedirectReceiving() = default;
    // Begins listening and returns the port. Throws on failure.
    virtual int start() = 0;
    // The state the redirect must bring back; set before the browser opens.
    virtual void expectState(const std::string& state) = 0;
    // The callback, or throws (authorizationTimedOut, authorizationCancelled, providerRejected, a
    // listener failure).
    virtual CloudOAuthCallback waitForCallback(double timeoutSeconds) = 0;
    // Ends listening; never fails; repeated calls do nothing. May be called from another thread
    // while the sign-in waits (CloudSignInCancellation does), which then ends the wait.
    virtual void stop() noexcept = 0;
};

// What the listener does with one request: the page it answers and, when the request ends the
// wait, its result.
struct CloudOAuthRedirectAnswer {
    int status = 400;
    std::string statusText; // "200 OK", "400 Bad Request", "404 Not Found"
    std::string body;
    std::optional<CloudOAuthCallback> callback;
    std::optional<CloudProviderClientError> failure;

    bool finishes() const { return callback.has_value() || failure.has_value(); }
    // The whole HTTP/1.1 response: status line, Content-Type, Content-Length, Connection: close.
    std::string responseText() const;
};

class CloudOAuthRedirectListener final : public CloudOAuthRedirectReceiving {
public:
    static constexpr std::size_t maximumRequestBytes = 16'384;
    static constexpr double requestReadSeconds = 10;
    static constexpr std::size_t maximumOpenConnections = 64;

    CloudOAuthRedirectListener() = default;
    ~CloudOAuthRedirectListener() override;
    CloudOAuthRedirectListener(const CloudOAuthRedirectListener&) = delete;
    CloudOAuthRedirectListener& operator=(const CloudOAuthRedirectListener&) = delete;

    // Throws authorizationListenerFailed when no loopback port can be had, or on a second start.
    int start() override;
    void expectState(const std::string& state) override;
    CloudOAuthCallback waitForCallback(double timeoutSeconds) override;
    void stop() noexcept override;

    // The answer to one request as read (`readFailed`: the read ended in an error, or the request
    // did not fit the read limits). Without an
    // expected state any state is taken (the caller then compares it itself).
    static CloudOAuthRedirectAnswer answer(std::string_view request, bool readFailed,
                                           const std::optional<std::string>& expectedState);
    // "&", "<", ">", '"' and "'" as character references.
    static std::string escapeHTML(std::string_view text);

private:
    void serve();
    void finish(const CloudOAuthRedirectAnswer& answer);

    std::mutex stopLock_; // serialises stop() from the sign-in and from a cancelling thread
    std::mutex lock_;
    std::condition_variable resultArrived_;
    bool started_ = false;
    bool stopping_ = false;
    std::optional<std::string> expectedState_;
    std::optional<CloudOAuthCallback> callback_;
    std::optional<CloudProviderClientError> failure_;
    UniqueFileDescriptor listening_;
    UniqueFileDescriptor wakeRead_;
    UniqueFileDescriptor wakeWrite_;
    std::thread thread_;
};

} // namespace corvane
