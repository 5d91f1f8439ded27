#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "CorvaneCore/Cloud/CloudHTTPTransport.hpp"
#include "CorvaneCore/Cloud/CloudOAuthPKCE.hpp"
#include "CorvaneCore/Cloud/CloudOAuthRedirectListener.hpp"
#include "Cloud/CloudLoopbackBrowser.hpp"

namespace corvane {
namespace {

using testing::loopbackBrowserConnect;
using testing::loopbackBrowserExchange;
using testing::loopbackBrowserGet;

constexpr const char* kListenerTestState = "S1";

struct ListenerAnswerCase {
    // Becomes the suffix of the generated test name, so it has to be unique and limited to
    // letters, digits and underscores.
    std::string name;
    std::string request;
    int status;
    std::string bodyPart;
    // Set only where the request should finish the sign-in. A row with neither this nor a
    // rejection describes a request that is answered and otherwise ignored.
    std::optional<CloudOAuthCallback> callback;
    std::optional<std::string> rejected; // the providerRejected detail
};

std::string listenerGet(const std::string& target) { return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"; }

class CloudOAuthRedirectAnswers : public ::testing::TestWithParam<ListenerAnswerCase> {};

TEST_P(CloudOAuthRedirectAnswers, AnswerAndResult) {
    const auto& param = GetParam();
    const auto answer = CloudOAuthRedirectListener::answer(param.request, false, std::string(kListenerTestState));
    EXPECT_EQ(answer.status, param.status);
    EXPECT_NE(answer.body.find(param.bodyPart), std::string::npos) << answer.body;
    EXPECT_EQ(answer.callback, param.callback);
    // Turns the optional error into an optional text, so one comparison checks both that a failure
    // is present exactly when expected and that its detail is the decoded, unescaped provider
    // text.
    EXPECT_EQ(answer.failure ? std::optional<std::string>(answer.failure->detail()) : std::nullopt, param.rejected);
    if (answer.failure) {
        EXPECT_EQ(answer.failure->errorCase(), CloudProviderClientError::Case::providerRejected);
    }
}

const std::string kListenerSuccess = "Corvane received the authorization. You can close this window.";
const std::string kListenerMissing = "<p>Missing code or state.</p>";
// Used for a state that does not match, a repeated parameter, an error without its state and text
// that is no request. The page does not say which of these it was.
const std::string kListenerBad = "<p>Bad request.</p>";
// Used when the path is not exactly /callback, and for POST even with a valid query.
const std::string kListenerNotFound = "<p>Not found.</p>";

// The rows pin the decoding and the precedence. In PlusKept, a+b%2F becomes a+b/: percent
// sequences are decoded while a plus stays a plus, since turning it into a space would corrupt the
// code. A parameter that appears twice is refused even when both values agree, as in
// RepeatedStateWithAnError. An error beats a code, but counts only with the right state. In
// ErrorEscapedInThePage, %3Cb%3E%26%22%27 reaches the page as HTML entities and the failure detail
// as the raw text.
INSTANTIATE_TEST_SUITE_P(
    Cases, CloudOAuthRedirectAnswers,
    ::testing::Values(
        ListenerAnswerCase{"Success", listenerGet("/callback?code=abc&state=S1"), 200, kListenerSuccess,
                           CloudOAuthCallback{"abc", "S1"}, std::nullopt},
        ListenerAnswerCase{"PlusKept", listenerGet("/callback?code=a+b%2F&state=S1"), 200, kListenerSuccess,
                           CloudOAuthCallback{"a+b/", "S1"}, std::nullopt},
        ListenerAnswerCase{"EmptyCode", listenerGet("/callback?code=&state=S1"), 400, kListenerMissing, std::nullopt,
                           std::nullopt},
        ListenerAnswerCase{"EmptyState", listenerGet("/callback?code=a&state="), 400, kListenerMissing,
                           std::nullopt, std::nullopt},
        ListenerAnswerCase{"RepeatedCode", listenerGet("/callback?code=a&code=second&state=S1"), 400, kListenerBad,
                           std::nullopt, std::nullopt},
        ListenerAnswerCase{"RepeatedState", listenerGet("/callback?code=a&state=S1&state=S2"), 400, kListenerBad,
                           std::nullopt, std::nullopt},
        ListenerAnswerCase{"RepeatedStateWithAnError", listenerGet("/callback?error=denied&state=S1&state=S1"), 400,
                           kListenerBad, std::nullopt, std::nullopt},
        ListenerAnswerCase{"Favicon", listenerGet("/favicon.ico"), 404, kListenerNotFound, std::nullopt, std::nullopt},
        ListenerAnswerCase{"TrailingSlash", listenerGet("/callback/?code=a&state=S1"), 404, kListenerNotFound,
                           std::nullopt, std::nullopt},
        ListenerAnswerCase{"Post", "POST /callback?code=a&state=S1 HTTP/1.1\r\n\r\n", 404, kListenerNotFound,
                           std::nullopt, std::nullopt},
        ListenerAnswerCase{"CodeWithoutState", listenerGet("/callback?code=a"), 400, kListenerMissing, std::nullopt,
                           std::nullopt},
        ListenerAnswerCase{"StateWithoutCode", listenerGet("/callback?state=S1"), 400, kListenerMissing, std::nullopt,
                           std::nullopt},
        ListenerAnswerCase{"StateInOtherCase", listenerGet("/callback?code=a&state=s1"), 400, kListenerBad,
                           std::nullopt, std::nullopt},
        ListenerAnswerCase{"ErrorWithState", listenerGet("/callback?error=access_denied&state=S1"), 200,
                           "Authorization failed: access_denied. You can close this window.", std::nullopt,
                           "access_denied"},
        ListenerAnswerCase{"ErrorEscapedInThePage", listenerGet("/callback?error=%3Cb%3E%26%22%27&state=S1"), 200,
                           "Authorization failed: &lt;b&gt;&amp;&quot;&#39;.", std::nullopt, "<b>&\"'"},
        ListenerAnswerCase{"ErrorWinsOverCode", listenerGet("/callback?error=denied&code=c&state=S1"), 200,
                           "Authorization failed: denied.", std::nullopt, "denied"},
        ListenerAnswerCase{"ErrorWithoutState", listenerGet("/callback?error=denied"), 400, kListenerBad, std::nullopt,
                           std::nullopt},
        ListenerAnswerCase{"ErrorWithWrongState", listenerGet("/callback?error=denied&state=S2"), 400, kListenerBad,
                           std::nullopt, std::nullopt},
        ListenerAnswerCase{"Empty", "", 400, kListenerBad, std::nullopt, std::nullopt},
        ListenerAnswerCase{"OnlyLineBreaks", "\r\n\r\n", 400, kListenerBad, std::nullopt, std::nullopt}),
    [](const auto& info) { return info.param.name; });

TEST(CloudOAuthRedirectListener, ReadFailuresAndResponseForm) {
    // The request is complete and carries the right state, so the 400 can come only from the
    // read-failure flag.
    EXPECT_EQ(CloudOAuthRedirectListener::answer(listenerGet("/callback?code=a&state=S1"), true, std::string("S1")).status,
              400);
    // Without an expected state any state is taken; the sign-in then compares it itself.
    EXPECT_TRUE(CloudOAuthRedirectListener::answer(listenerGet("/callback?code=a&state=any"), false, std::nullopt).callback);
    // The page is compared byte for byte: 43 is the length of the html text after the blank line.
    // Connection: close matters as well, because the test browser reads until the server closes.
    const auto page = CloudOAuthRedirectListener::answer(listenerGet("/favicon.ico"), false, std::nullopt);
    EXPECT_EQ(page.responseText(),
              "HTTP/1.1 404 Not Found\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 43\r\n"
              "Connection: close\r\n\r\n<html><body><p>Not found.</p></body></html>");
}

TEST(CloudOAuthRedirectListener, OnlyTheExpectedStateFinishesWhileOtherRequestsAreAnswered) {
    CloudOAuthRedirectListener listener;
    const int port = listener.start();
    ASSERT_GT(port, 0);
    listener.expectState("good-state");

    // A browser pre-connection that never sends a byte holds nothing up.
    const auto idle = loopbackBrowserConnect(port);
    // The idle connection stays open until the test ends, so each answer below is given while it
    // is still pending.
    ASSERT_TRUE(idle.valid());
    EXPECT_NE(loopbackBrowserGet(port, "/favicon.ico").find("HTTP/1.1 404 Not Found"), std::string::npos);
    // An empty request makes the helper shut down its sending side, so the listener sees the end
    // of input at once instead of waiting for bytes.
    EXPECT_NE(loopbackBrowserExchange(port, "").find(kListenerBad), std::string::npos);
    EXPECT_NE(loopbackBrowserGet(port, "/callback?code=a").find(kListenerMissing), std::string::npos);
    // Well formed apart from its state. If it ended the wait, the result checked at the end would
    // be the code stolen instead of right.
    const auto wrong = loopbackBrowserGet(port, "/callback?code=stolen&state=guessed");
    EXPECT_NE(wrong.find("HTTP/1.1 400 Bad Request"), std::string::npos);
    EXPECT_NE(wrong.find(kListenerBad), std::string::npos);
    EXPECT_NE(loopbackBrowserGet(port, "/callback?error=access_denied&state=guessed").find(kListenerBad),
              std::string::npos);

    // The redirect itself, through the cloud transport (plain http is allowed on loopback only).
    const auto page = URLSessionCloudHTTPTransport(5).send(CloudHTTPRequest{
        "http://127.0.0.1:" + std::to_string(port) + "/callback?code=right&state=good-state", "GET", {}, std::nullopt});
    EXPECT_EQ(page.statusCode, 200);
    EXPECT_EQ(page.headers.at("content-type"), "text/html; charset=utf-8");
    EXPECT_NE(page.body.find(kListenerSuccess), std::string::npos);
    // The redirect was answered before this call, so the listener has to keep its result until it
    // is asked for.
    EXPECT_EQ(listener.waitForCallback(5), (CloudOAuthCallback{"right", "good-state"}));
    listener.stop();
    listener.stop();
}

TEST(CloudOAuthRedirectListener, ARequestCutShortOrRepeatingAParameterIsRefusedAndListeningGoesOn) {
    CloudOAuthRedirectListener listener;
    const int port = listener.start();
    ASSERT_GT(port, 0);
    listener.expectState("good-state");

    // The whole read limit of a callback whose header never ends: only its first part was read.
    std::string cut = "GET /callback?code=early&state=good-state&pad=";
    // Fills the request up to exactly maximumRequestBytes without a blank line. It already holds a
    // code and the right state, so a listener that parsed the cut text would accept the code
    // early.
    cut.resize(CloudOAuthRedirectListener::maximumRequestBytes, 'x');
    const struct {
        const char* name;
        std::string request;
    } refused[] = {
        {"cut short at the read limit", cut},
        {"two codes", listenerGet("/callback?code=mine&code=theirs&state=good-state")},
        {"two states", listenerGet("/callback?code=mine&state=good-state&state=good-state")},
        {"an empty code", listenerGet("/callback?code=&state=good-state")},
    };
    // The rows share one listener, so each refusal must leave it ready for the next connection.
    for (const auto& c : refused) {
        EXPECT_NE(loopbackBrowserExchange(port, c.request).find("HTTP/1.1 400 Bad Request"), std::string::npos) << c.name;
    }
    EXPECT_NE(loopbackBrowserGet(port, "/callback?code=right&state=good-state").find(kListenerSuccess), std::string::npos);
    EXPECT_EQ(listener.waitForCallback(5), (CloudOAuthCallback{"right", "good-state"}));
}

TEST(CloudOAuthRedirectListener, AProviderErrorWithTheStateEndsTheWait) {
    CloudOAuthRedirectListener listener;
    const int port = listener.start();
    listener.expectState("st");
    // The page must show the error with its angle brackets escaped, while the exception below
    // carries them as they were sent.
    EXPECT_NE(loopbackBrowserGet(port, "/callback?error=%3Cb%3E&state=st").find("Authorization failed: &lt;b&gt;."),
              std::string::npos);
    try {
        listener.waitForCallback(5);
        FAIL();
    } catch (const CloudProviderClientError& error) {
        EXPECT_EQ(std::string(error.what()), "The provider rejected the request: <b>");
    }
}

TEST(CloudOAuthRedirectListener, WaitingWithoutARedirectTimesOutAndStopIsHarmless) {
    CloudOAuthRedirectListener idle;
    idle.stop(); // before start: nothing to do
    CloudOAuthRedirectListener listener;
    listener.start();
    try {
        listener.waitForCallback(0.2);
        FAIL();
    } catch (const CloudProviderClientError& error) {
        EXPECT_EQ(error.errorCase(), CloudProviderClientError::Case::authorizationTimedOut);
    }
    // The listener was never stopped here, but its wait is over. Starting it again is still
    // refused, so each sign-in needs a new one.
    EXPECT_THROW(listener.start(), CloudProviderClientError); // one listener, one sign-in
}

TEST(CloudOAuthPKCE, ChallengeVerifierAndStateForms) {
    // RFC 7636, appendix B.
    EXPECT_EQ(CloudOAuthPKCE::s256Challenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    // The bits of FB FF split into 62, 63 and 60, which the URL alphabet writes as -, _ and 8.
    // Plain base64 would give +/8= with its padding.
    EXPECT_EQ(CloudOAuthPKCE::base64URLEncode("\xfb\xff"), "-_8");
    std::set<std::string> seen;
    for (int round = 0; round < 8; ++round) {
        const auto pair = CloudOAuthPKCE::generate();
        EXPECT_EQ(pair.codeVerifier.size(), 43u);
        EXPECT_EQ(pair.codeChallenge, CloudOAuthPKCE::s256Challenge(pair.codeVerifier));
        EXPECT_EQ((pair.codeVerifier + pair.codeChallenge).find_first_of("+/="), std::string::npos);
        const auto state = CloudOAuthPKCE::makeState();
        EXPECT_EQ(state.size(), 48u);
        seen.insert(pair.codeVerifier);
        seen.insert(state);
    }
    // Eight rounds add a verifier and a state each, so 16 distinct entries mean that nothing
    // repeated, neither between rounds nor between the two kinds.
    EXPECT_EQ(seen.size(), 16u);
}

} // namespace
} // namespace corvane
