/*
 * Drives the link channel over real Unix sockets in a temporary runtime folder. A sender connects
 * and hands over one line, the channel reads it when the event loop turns, and lineReceived passes
 * it on, in one test to a view model that selects the module. Sender and channel share one thread,
 * so a test has to run the loop before it counts lines or expects a connection to close. Raw
 * sockets stand in for clients that break the rules, and several tests end with a well-formed line
 * to show that the channel still works.
 */
#include "CorvaneApp/Model/LinkChannel.hpp"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "CorvaneApp/Model/CorvaneViewModel.hpp"
#include "Support/TempDir.hpp"

namespace corvane::app {
namespace {

namespace fs = std::filesystem;

// The members are built in order, the socket path from the environment and the environment from
// the temporary folder, so they must not be reordered. The member named socket hides the system
// call of that name, which is why the tests write ::socket.
struct LinkChannelTest : ::testing::Test {
    corvane::testing::TempDir runtime;
    std::map<std::string, std::string> environment{{"XDG_RUNTIME_DIR", runtime.path().string()}};
    fs::path socket = LinkChannel::socketPath(environment);

    // Lets the channel read what arrived (a generous guard, no timing).
    static void waitForLine(QSignalSpy& spy) {
        // QSignalSpy::wait returns on the next emission, so calling it after the line has arrived
        // would use up the whole ten seconds. The check looks for any line at all: once one is
        // counted, this returns at once, and a test expecting a second line has to wait for it
        // separately.
        if (spy.count() == 0) spy.wait(10'000);
    }

    // A raw client connected to the channel's socket; -1 when the connection failed.
    int connectRaw() const {
        // The connection can succeed before the channel has accepted it, because the kernel queues
        // it on the listening socket. No turn of the event loop is needed here.
        const int raw = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // At most one byte less than the field is copied, and the address starts as zeros, so the
        // path stays terminated even when it is cut.
        std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
        if (raw < 0 || ::connect(raw, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            // A socket that was opened but could not connect is closed here, since the caller only
            // gets -1 and could not close it.
            if (raw >= 0) ::close(raw);
            return -1;
        }
        return raw;
    }

    // One turn of the event loop, closed connections' deferred deletions included.
    static void processEvents() {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Objects passed to deleteLater are not reliably deleted by processEvents when no event
        // loop is running, so those deletions are sent explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Runs the event loop until the channel closes the client's connection (true), or until a
    // generous guard passes with the connection still open (false).
    static bool closedByChannel(int raw, int guardMilliseconds = 10'000) {
        // Turning the loop and polling have to alternate: the channel can only close the
        // connection while its events run on this same thread. Each turn waits at most about 20
        // ms, so the guard can be overrun by a little.
        QElapsedTimer guard;
        guard.start();
        while (guard.elapsed() < guardMilliseconds) {
            processEvents();
            pollfd watched{raw, POLLIN, 0};
            if (::poll(&watched, 1, 10) > 0) {
                char byte = 0;
                // A result of 0 is an orderly close and a negative one an error such as a reset;
                // both count as closed. A byte that does arrive is read and dropped, and the wait
                // goes on.
                if (::recv(raw, &byte, 1, MSG_DONTWAIT) <= 0) return true;
            }
        }
        return false;
    }
};

TEST_F(LinkChannelTest, SocketLivesInAPrivateFolderOfTheRuntimeDirectoryOrOfTheTemporaryFolder) {
    EXPECT_EQ(socket, runtime.path() / "corvane" / "app.sock");
    // The temporary folder is shared between users, so the fallback name carries the user id. A
    // relative runtime directory is ignored as if it were not set, and with no TMPDIR the fallback
    // is /tmp.
    EXPECT_EQ(LinkChannel::socketFolder({{"TMPDIR", "/var/tmp"}}), fs::path("/var/tmp") / ("corvane-" + std::to_string(::getuid())));
    EXPECT_EQ(LinkChannel::socketFolder({{"XDG_RUNTIME_DIR", "relative"}}),
              fs::path("/tmp") / ("corvane-" + std::to_string(::getuid())));

    // An empty result means success; a value is the sentence that says why the folder was refused.
    EXPECT_EQ(LinkChannel::prepareFolder(socket.parent_path()), std::nullopt);
    // lstat does not follow a link, so the mode checked is that of the entry itself.
    struct stat info {};
    ASSERT_EQ(::lstat(socket.parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(LinkChannelTest, RefusesAFolderThatIsALinkNotAFolderOrOpenToOthers) {
    const fs::path target = runtime.path() / "elsewhere";
    fs::create_directory(target);
    // The target is private and owned by the user, so in the first case the link is the only
    // reason left to refuse.
    fs::permissions(target, fs::perms::owner_all, fs::perm_options::replace);
    const struct {
        const char* name;
        std::function<fs::path()> make;
    } cases[] = {
        {"a link to a private folder", [&] {
             fs::create_directory_symlink(target, runtime.path() / "link");
             return runtime.path() / "link";
         }},
        {"a file", [&] {
             std::ofstream(runtime.path() / "file") << "x";
             return runtime.path() / "file";
         }},
        {"open to the group", [&] {
             fs::create_directory(runtime.path() / "group");
             // One extra bit, giving mode 0710, must be enough for a refusal.
             fs::permissions(runtime.path() / "group", fs::perms::owner_all | fs::perms::group_exec,
                             fs::perm_options::replace);
             return runtime.path() / "group";
         }},
        {"open to everyone", [&] {
             fs::create_directory(runtime.path() / "world");
             fs::permissions(runtime.path() / "world", fs::perms::all, fs::perm_options::replace);
             return runtime.path() / "world";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = c.make();
        // True here means that a reason came back, so this expects a refusal. Listening and
        // sending are then tried on the same folder, because each side has to refuse it for
        // itself.
        EXPECT_TRUE(LinkChannel::prepareFolder(folder));
        LinkChannel channel;
        EXPECT_FALSE(channel.listen(folder / "app.sock"));
        EXPECT_FALSE(LinkChannel::sendToRunningInstance(folder / "app.sock", "corvane://module/clean"));
    }
}

TEST_F(LinkChannelTest, RefusesAPrivateFolderOfAnotherUser) {
    if (::getuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
    const fs::path folder = runtime.path() / "theirs";
    fs::create_directory(folder);
    // The mode is as private as required, which leaves the owner as the only thing that can cause
    // the refusal.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
    ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    EXPECT_EQ(LinkChannel::prepareFolder(folder), "The link folder " + folder.string() + " belongs to another user.");
    LinkChannel channel;
    EXPECT_FALSE(channel.listen(folder / "app.sock"));
}

TEST_F(LinkChannelTest, ALaterLaunchHandsItsLinkToTheRunningAppWhichSelectsTheModule) {
    LinkChannel channel;
    ASSERT_TRUE(channel.listen(socket)) << channel.lastError().value_or("");
    corvane::testing::TempDir home;
    ViewModelContext context;
    context.paths = CorvanePaths(home.path());
    context.engine = std::make_shared<VellScanEngine>();
    CorvaneViewModel model(std::move(context));
    model.runStartupTask();
    // Connected before the spy, and slots run in the order of their connection, so the model has
    // handled the link by the time the spy counts it.
    QObject::connect(&channel, &LinkChannel::lineReceived, &model, &CorvaneViewModel::openLink);

    QSignalSpy lines(&channel, &LinkChannel::lineReceived);
    ASSERT_TRUE(LinkChannel::sendToRunningInstance(socket, "corvane://module/clean"));
    waitForLine(lines);
    ASSERT_EQ(lines.count(), 1);
    EXPECT_EQ(lines.at(0).at(0).toString(), "corvane://module/clean");
    EXPECT_EQ(model.selectedModule(), CorvaneModule::clean);

    // No link: an empty line, which asks the app to show its window.
    ASSERT_TRUE(LinkChannel::sendToRunningInstance(socket, ""));
    waitForLine(lines);
    // One line is already counted, so waitForLine returns at once; this wait is what lets the
    // second line arrive.
    lines.wait(200);
    ASSERT_EQ(lines.count(), 2);
    EXPECT_EQ(lines.at(1).at(0).toString(), "");

    // A second listener at the same place refuses: one instance answers.
    LinkChannel second;
    EXPECT_FALSE(second.listen(socket));
}

TEST_F(LinkChannelTest, ALineLongerThanTheLimitIsDroppedUnread) {
    LinkChannel channel;
    ASSERT_TRUE(channel.listen(socket));
    QSignalSpy lines(&channel, &LinkChannel::lineReceived);
    // The prefix alone is 23 bytes, so the line is over the limit by that prefix even before its
    // line break is counted.
    const QString tooLong = "corvane://module/clean?" + QString(LinkChannel::maximumLineBytes, QLatin1Char('x'));
    EXPECT_FALSE(LinkChannel::sendToRunningInstance(socket, tooLong));

    // A client that ignores the limit: its bytes are dropped and nothing is received.
    const int raw = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(raw, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::connect(raw, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // Three times the limit and then a line break, so the data would form a complete line if the
    // channel kept on collecting it.
    const std::string flood = std::string(3 * LinkChannel::maximumLineBytes, 'x') + "\n";
    (void)::send(raw, flood.data(), flood.size(), MSG_NOSIGNAL);
    ::close(raw);
    // Nothing should arrive, so this normally runs its full half second.
    lines.wait(500);
    EXPECT_EQ(lines.count(), 0);

    // The channel still serves well-formed lines afterwards.
    ASSERT_TRUE(LinkChannel::sendToRunningInstance(socket, "corvane://module/tools"));
    waitForLine(lines);
    ASSERT_EQ(lines.count(), 1);
    EXPECT_EQ(lines.at(0).at(0).toString(), "corvane://module/tools");
}

// A running instance that cannot take a line refuses it with a sentence (the launch then ends);
// only when nobody answers may the launch start an app of its own.
TEST_F(LinkChannelTest, ALinkTheRunningAppCannotTakeIsRefusedAndOnlyNoInstanceMeansStartOne) {
    const QString overLimit = "corvane://module/settings/" + QString(5'000, QLatin1Char('a'));
    // The prefix takes 23 bytes, so 23 + (4096 - 24) = 4095 bytes, and the line break brings it to
    // the limit of 4096. The assertion below keeps this sum true if the prefix changes.
    const QString atLimit = "corvane://module/clean?" + QString(LinkChannel::maximumLineBytes - 24, QLatin1Char('x'));
    ASSERT_EQ(atLimit.toUtf8().size() + 1, LinkChannel::maximumLineBytes);
    struct Case {
        const char* name;
        QString line;
        LinkChannel::Delivery delivery;
        const char* sentence;
    };
    // The sizes in the sentences leave out the line break: the first link is 26 + 5000 = 5026
    // bytes, and one more byte on the 4095 of the longest accepted link makes 4096. A link with a
    // line break inside would reach the channel as two lines, so it is refused whatever its
    // length.
    const Case cases[] = {
        {"over the limit", overLimit, LinkChannel::Delivery::refused, "5026 bytes long, and at most 4095 are accepted."},
        {"one byte over", atLimit + "x", LinkChannel::Delivery::refused, "4096 bytes long"},
        {"two lines", "corvane://module/clean\ncorvane://module/tools", LinkChannel::Delivery::refused, "line break"},
        {"at the limit", atLimit, LinkChannel::Delivery::delivered, ""},
    };

    LinkChannel channel;
    ASSERT_TRUE(channel.listen(socket));
    QSignalSpy lines(&channel, &LinkChannel::lineReceived);
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        const auto sent = LinkChannel::sendToRunningInstance(socket, item.line);
        EXPECT_EQ(sent.delivery, item.delivery);
        if (item.delivery == LinkChannel::Delivery::refused) {
            EXPECT_TRUE(sent.message.starts_with("Corvane is already running and cannot take this link: ")) << sent.message;
            EXPECT_NE(sent.message.find(item.sentence), std::string::npos) << sent.message;
        } else {
            EXPECT_TRUE(sent.message.empty());
        }
    }
    waitForLine(lines);
    // A further wait gives a refused line time to show up if it had been sent after all; only the
    // link at the limit may be counted.
    lines.wait(200);
    ASSERT_EQ(lines.count(), 1);
    EXPECT_EQ(lines.at(0).at(0).toString(), atLimit);

    // Nobody answers: the same over-long link lets this launch start the app.
    corvane::testing::TempDir elsewhere;
    const auto idle = LinkChannel::socketPath({{"XDG_RUNTIME_DIR", elsewhere.path().string()}});
    // The missing instance must be noticed before the length is judged. If the limit came first,
    // this launch would be refused although no app is running.
    const auto alone = LinkChannel::sendToRunningInstance(idle, overLimit);
    EXPECT_EQ(alone.delivery, LinkChannel::Delivery::noRunningInstance);
    EXPECT_TRUE(alone.message.empty());
}

TEST_F(LinkChannelTest, ASilentSenderIsCutOffAndOnlyAFewConnectionsAreHeldAtOnce) {
    LinkChannel channel;
    ASSERT_TRUE(channel.listen(socket));
    QSignalSpy lines(&channel, &LinkChannel::lineReceived);

    // Silent senders fill every slot; one more is closed as it arrives.
    channel.setReadTimeout(std::chrono::minutes(10));
    std::vector<int> silent;
    for (int index = 0; index < LinkChannel::maximumOpenConnections; ++index) {
        silent.push_back(connectRaw());
        ASSERT_GE(silent.back(), 0);
    }
    const int extra = connectRaw();
    ASSERT_GE(extra, 0);
    EXPECT_TRUE(closedByChannel(extra));
    // The earlier senders must survive the arrival of the extra one; each is watched for 50 ms.
    for (const int raw : silent) EXPECT_FALSE(closedByChannel(raw, 50)) << "held while its time runs";
    for (const int raw : silent) ::close(raw);
    ::close(extra);

    // With a short read time-out, a sender that never ends its line is cut off.
    channel.setReadTimeout(std::chrono::milliseconds(100));
    const int partial = connectRaw();
    ASSERT_GE(partial, 0);
    (void)::send(partial, "corvane://mod", 13, MSG_NOSIGNAL);
    EXPECT_TRUE(closedByChannel(partial));
    ::close(partial);
    EXPECT_EQ(lines.count(), 0);

    // The slots come free again: a well-formed line still arrives.
    QElapsedTimer guard;
    // The closed clients still hold slots until the channel has processed their end, so the loop
    // is turned until the count reaches zero or the guard runs out.
    guard.start();
    while (channel.openConnectionCount() > 0 && guard.elapsed() < 10'000) processEvents();
    EXPECT_EQ(channel.openConnectionCount(), 0);
    // The standard time is put back so that the last sender is not held to 100 ms.
    channel.setReadTimeout(LinkChannel::standardReadTimeout);
    ASSERT_TRUE(LinkChannel::sendToRunningInstance(socket, "corvane://module/tools"));
    waitForLine(lines);
    ASSERT_EQ(lines.count(), 1);
    EXPECT_EQ(lines.at(0).at(0).toString(), "corvane://module/tools");
}

TEST_F(LinkChannelTest, AStaleSocketLeftByADeadInstanceIsReplaced) {
    fs::create_directories(socket.parent_path());
    // The folder has to pass the privacy check, or listening would fail because of the folder and
    // the stale socket would never be reached.
    fs::permissions(socket.parent_path(), fs::perms::owner_all, fs::perm_options::replace);
    {
        // Binding creates the socket file and closing the descriptor does not remove it, so a file
        // stays behind that refuses connections.
        const int raw = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
        ASSERT_EQ(::bind(raw, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(raw);  // bound, never listening: what a crashed instance leaves
    }
    // Sending finds nobody to answer and reports failure; the file's existence alone must not pass
    // for a running instance.
    EXPECT_FALSE(LinkChannel::sendToRunningInstance(socket, ""));
    LinkChannel channel;
    EXPECT_TRUE(channel.listen(socket)) << channel.lastError().value_or("");
}

} // namespace
} // namespace corvane::app
