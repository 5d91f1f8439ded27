/*
 * Runs the HTTPS download transport against a real server on the loopback interface and checks
 * what it returns, which error it ends with and what it leaves on disk. One server serves the
 * whole suite, while each test has its own download folder and builds transports with the time
 * limits it needs. Expected failures mostly go through failure(), which turns the thrown error
 * into a value, and filesLeft() then shows whether a file stayed behind. The last test needs no
 * server, as it only derives kinds and names from address text.
 */
#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "AppUpdateTestFixtures.hpp"
#include "CorvaneCore/Apps/AppUpdateDownloadTransport.hpp"
#include "Support/LoopbackHttpsServer.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using Kind = AppUpdateTransportError::Kind;

class AppUpdateDownloadTransportTest : public ::testing::Test {
protected:
    // Started once, so its request log is shared as well: a test that inspects requests has to
    // call clearRequests() first.
    static void SetUpTestSuite() { server = new testing::LoopbackHttpsServer(); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    static testing::LoopbackHttpsServer* server;

    testing::TempDir temp;
    fs::path folder = temp.mkdir("download");

    // timeoutSeconds limits the whole download, stallSeconds the time without enough progress. The
    // certificate file comes from the running server, so this works only after SetUpTestSuite.
    HttpsAppUpdateTransport transport(double timeoutSeconds = 30,
                                      double stallSeconds = HttpsAppUpdateTransport::standardStallTimeoutSeconds) const {
        return HttpsAppUpdateTransport(HttpsSessionConfiguration{server->certificateFile(), std::string()}, timeoutSeconds,
                                       stallSeconds);
    }

    // The error a download ends with, or nothing when it succeeded.
    std::optional<AppUpdateTransportError> failure(const std::string& url, std::int64_t cap,
                                                   const HttpsAppUpdateTransport& through) const {
        // Only the transport's own error is turned into a value; any other exception goes on to
        // GoogleTest and fails the test.
        try {
            through.download(url, folder, cap, {});
        } catch (const AppUpdateTransportError& error) {
            return error;
        }
        return std::nullopt;
    }
    std::optional<AppUpdateTransportError> failure(const std::string& url, std::int64_t cap) const {
        return failure(url, cap, transport());
    }

    std::vector<std::string> filesLeft() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        return names;
    }
};

testing::LoopbackHttpsServer* AppUpdateDownloadTransportTest::server = nullptr;

TEST_F(AppUpdateDownloadTransportTest, ExactlyTheCapPassesAndOneByteMoreFailsWithOrWithoutALength) {
    // Without a length the cap can only be enforced by counting bytes as they arrive, so each size
    // is tried both ways: 4096 bytes fill the cap, 4097 go one over.
    const struct {
        const char* path;
        std::int64_t cap;
        bool passes;
    } cases[] = {
        {"/bytes/4096", 4096, true},
        {"/bytes/4097", 4096, false},
        {"/bytes/4096?length=no", 4096, true},
        {"/bytes/4097?length=no", 4096, false},
    };
    for (const auto& c : cases) {
        const auto error = failure(server->url(c.path), c.cap);
        if (c.passes) {
            EXPECT_FALSE(error) << c.path << ": " << error->what();
            EXPECT_EQ(testing::updateReadFile(folder / "package"), std::string(static_cast<std::size_t>(c.cap), 'a'));
        } else {
            ASSERT_TRUE(error) << c.path;
            EXPECT_EQ(error->kind(), Kind::exceedsMaximumBytes) << c.path;
        }
        // remove() returns false without throwing when there is no file, so it serves the failing
        // rows too. The rows share one folder, so each must leave it empty for the next.
        fs::remove(folder / "package");
        EXPECT_TRUE(filesLeft().empty()) << c.path;
    }
}

TEST_F(AppUpdateDownloadTransportTest, FailuresKeepTheirKindAndLeaveNoFile) {
    // The same server and port under another host name. The refusal shows that hosts are compared
    // by name, not by the machine they lead to.
    const auto other = "https://localhost:" + std::to_string(server->port()) + "/bytes/10";
    // Used as a redirect target and as the address itself, because the two are refused with
    // different messages.
    const auto plain = "http://127.0.0.1:" + std::to_string(server->port()) + "/bytes/10";
    const struct {
        const char* label;
        std::string url;
        std::int64_t cap;
        AppUpdateTransportError expected;
    } cases[] = {
        {"404", server->url("/status/404"), 100, AppUpdateTransportError::nonSuccessHTTPStatus(404)},
        {"redirect to another host", server->url("/redirect?to=" + other), 100,
         AppUpdateTransportError::downloadFailed("redirect refused: only the same host over HTTPS is followed.")},
        {"redirect to http", server->url("/redirect?to=" + plain), 100,
         AppUpdateTransportError::downloadFailed("redirect refused: only the same host over HTTPS is followed.")},
        {"redirect loop", server->url("/loop"), 100, AppUpdateTransportError::downloadFailed("too many redirects.")},
        {"plain http", plain, 100, AppUpdateTransportError::downloadFailed("only HTTPS addresses are downloaded.")},
    };
    for (const auto& c : cases) {
        const auto error = failure(c.url, c.cap);
        ASSERT_TRUE(error) << c.label;
        EXPECT_EQ(*error, c.expected) << c.label << ": " << error->what();
        EXPECT_TRUE(filesLeft().empty()) << c.label;
    }

    // A cap below one byte asks nothing of the server.
    server->clearRequests();
    const auto zero = failure(server->url("/bytes/1"), 0);
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->kind(), Kind::exceedsMaximumBytes);
    EXPECT_TRUE(server->requests().empty());
}

TEST_F(AppUpdateDownloadTransportTest, AnEmptyAnswerIsNoDataAndASilentServerEndsWithTheTimeOut) {
    const struct {
        const char* label;
        std::string url;
        HttpsAppUpdateTransport through;
        AppUpdateTransportError expected;
    } cases[] = {
        {"200 without a body", server->url("/bytes/0"), transport(), AppUpdateTransportError::noData()},
        {"200 without a body or a length", server->url("/bytes/0?length=no"), transport(), AppUpdateTransportError::noData()},
        // The server answers only after 30 s; the whole download may take 600 s, the silence 0.3 s.
        {"a stalled server", server->url("/slow"), transport(600, 0.3), AppUpdateTransportError::timedOut()},
        // Half the body, then 30 s of silence.
        {"a server that stops sending", server->url("/stall/5000"), transport(600, 0.3),
         AppUpdateTransportError::timedOut()},
        // 200 bytes, one every 50 ms (10 s in all): bytes keep coming, but far fewer than count as
        // progress in each 0.3 s.
        {"a trickling server", server->url("/trickle/200"), transport(600, 0.3), AppUpdateTransportError::timedOut()},
    };
    for (const auto& c : cases) {
        // With 600 s for the whole download, a timeout in the last three rows has to come from the
        // 0.3 s stall limit. The cap of 100,000 is far above any body here, so it cannot
        // interfere.
        const auto error = failure(c.url, 100'000, c.through);
        ASSERT_TRUE(error) << c.label;
        EXPECT_EQ(*error, c.expected) << c.label << ": " << error->what();
        EXPECT_TRUE(filesLeft().empty()) << c.label;
    }
    EXPECT_STREQ(AppUpdateTransportError::timedOut().what(), "the download timed out.");
    // Without a test's short limit: nothing, or less than 1 KiB, for 30 s.
    EXPECT_EQ(HttpsAppUpdateTransport::standardStallTimeoutSeconds, 30);
    // At one byte per 50 ms the trickling server sends about 6 bytes in 0.3 s, far below this
    // threshold, so its bytes do not count as progress.
    EXPECT_EQ(HttpsAppUpdateTransport::stallProgressBytes, 1024);
}

TEST_F(AppUpdateDownloadTransportTest, AStopRequestEndsAStalledDownloadAndKeepsNothing) {
    // Half the body, then 30 s of silence, under the standard limits: only the stop can end it.
    std::atomic<bool> stop{false};
    // Written by the download thread and read here, hence atomic. error needs no such care because
    // it is read only after join().
    std::atomic<std::int64_t> received{0};
    std::optional<AppUpdateTransportError> error;
    // The lambda captures locals by reference, so the thread must be joined before any ASSERT can
    // leave the test. An exception leaving the thread would end the program, so the error is
    // caught inside.
    std::thread download([&] {
        try {
            transport().download(
                server->url("/stall/5000"), folder, 100'000,
                [&](std::int64_t written, std::optional<std::int64_t>) { received = written; },
                [&] { return stop.load(); });
        } catch (const AppUpdateTransportError& thrown) {
            error = thrown;
        }
    });
    while (received.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // At least one report has arrived by now, so the stop hits a transfer already under way, not
    // one yet to connect.
    stop = true;
    download.join(); // before the mend this waited for the stall limit
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, AppUpdateTransportError::downloadFailed("the transfer was stopped."));
    EXPECT_TRUE(filesLeft().empty());
}

TEST_F(AppUpdateDownloadTransportTest, FollowsTheSameHostReportsProgressAndReplacesAnOldFile) {
    server->writeFixture("Example-2.0.zip", std::string(70'000, 'z'));
    // The temporary stream is closed at the end of the statement, so the old file is complete on
    // disk before the download starts.
    std::ofstream(folder / "package.zip") << "old";

    std::vector<std::pair<std::int64_t, std::optional<std::int64_t>>> reports;
    const auto stored = transport().download(server->url("/fixture/Example-2.0.zip"), folder, 1'000'000,
                                             [&](std::int64_t written, std::optional<std::int64_t> expected) {
                                                 reports.emplace_back(written, expected);
                                             });
    EXPECT_EQ(stored, folder / "package.zip");
    EXPECT_EQ(testing::updateReadFile(stored), std::string(70'000, 'z'));
    EXPECT_EQ(filesLeft(), std::vector<std::string>{"package.zip"});
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), (std::pair<std::int64_t, std::optional<std::int64_t>>{70'000, 70'000}));

    // A redirect on the same host is followed; the stored name comes from the address asked for.
    server->clearRequests();
    // The path asked for is /redirect; the .zip stands only in the query, which does not count, so
    // the stored name has no extension.
    const auto redirected = transport().download(server->url("/redirect?to=/fixture/Example-2.0.zip"), folder, 1'000'000, {});
    EXPECT_EQ(redirected, folder / "package");
    EXPECT_EQ(testing::updateReadFile(redirected), std::string(70'000, 'z'));
    const auto requests = server->requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].path, "/fixture/Example-2.0.zip");
    // Checked on the second request, so the header must survive the redirect.
    EXPECT_EQ(requests[1].header("User-Agent"), "Corvane/1");

    // Without an announced length no total is passed.
    reports.clear();
    transport().download(server->url("/bytes/300?length=no"), folder, 1000,
                         [&](std::int64_t written, std::optional<std::int64_t> expected) { reports.emplace_back(written, expected); });
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), (std::pair<std::int64_t, std::optional<std::int64_t>>{300, std::nullopt}));
}

TEST(AppUpdatePackageNames, KindAndStoredNameFollowTheExtensionInAnyCase) {
    // Only the last part of the path counts: query and fragment are cut off, and a .dmg in a
    // folder or host name is ignored. The extension keeps its letter case, while the stored name
    // is built from the kind, so Example.DMG gives DMG but package.dmg, and mpkg is stored as
    // package.pkg. For tar.gz only gz is seen, which is unsupported and leaves plain package.
    const struct {
        const char* url;
        AppUpdatePackageKind kind;
        const char* extension;
        const char* stored;
    } cases[] = {
        {"https://h/Example.DMG", AppUpdatePackageKind::dmg, "DMG", "package.dmg"},
        {"https://h/Example.Zip?token=1#x", AppUpdatePackageKind::zip, "Zip", "package.zip"},
        {"https://h/Example.mpkg", AppUpdatePackageKind::pkg, "mpkg", "package.pkg"},
        {"https://h/a.dmg/Example.pkg", AppUpdatePackageKind::pkg, "pkg", "package.pkg"},
        {"https://h/download", AppUpdatePackageKind::unsupported, "", "package"},
        {"https://h/Example.tar.gz", AppUpdatePackageKind::unsupported, "gz", "package"},
        {"https://h.example.dmg/", AppUpdatePackageKind::unsupported, "", "package"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(appUpdatePackageKind(c.url), c.kind) << c.url;
        EXPECT_EQ(appUpdatePackageExtension(c.url), c.extension) << c.url;
        EXPECT_EQ(HttpsAppUpdateTransport::storedFileName(c.url), c.stored) << c.url;
    }
}

} // namespace
} // namespace corvane
