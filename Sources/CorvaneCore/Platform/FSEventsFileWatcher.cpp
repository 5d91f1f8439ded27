#include "CorvaneCore/Platform/FSEventsFileWatcher.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <thread>
#include <utility>

#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/UniqueFileDescriptor.hpp"

namespace corvane {

namespace {

using WatcherClock = std::chrono::steady_clock;

constexpr std::uint32_t kWatcherReportedEvents =
    IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_DELETE;
// Below a root nothing is followed through a link, and only folders get watches.
constexpr std::uint32_t kWatcherFolderMask = kWatcherReportedEvents | IN_DONT_FOLLOW | IN_ONLYDIR | IN_EXCL_UNLINK;
// A watched folder's own move or removal: the paths its watch would report are no longer where
// its changes happen.
constexpr std::uint32_t kWatcherSelfEvents = IN_MOVE_SELF | IN_DELETE_SELF;

bool watcherPathIsUnder(const std::string& path, const std::string& folder) {
    return path == folder || (path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/');
}

} // namespace

struct FSEventsFileWatcher::Stream {
    double latency = 0.1;
    std::optional<std::size_t> maximumWatches;
    Handler handler;
    NoticeHandler noticeHandler;
    UniqueFileDescriptor inotify;
    UniqueFileDescriptor wake; // an eventfd that stop() writes to end poll()
    std::atomic<bool> stopped{false};
    std::thread thread;
    // Owned by the delivery thread once it runs (filled by start() before that).
    std::map<int, std::string> watchedFolders;
    std::set<std::string> roots;
    bool limitNoticed = false;
    std::vector<std::string> pending;

    void notice(RealtimeWatchNotice kind) {
        if (noticeHandler && !stopped.load()) noticeHandler(kind);
    }

    // Adds a watch to `root` (a folder or a file, followed when it is a link) and to every folder
    // below it. With `existingFiles`, what is already inside is collected as reported paths.
    void watchTree(const std::string& root, bool isRoot, std::vector<std::string>* existingFiles) {
        std::vector<std::string> folders{root};
        while (!folders.empty()) {
            std::string folder = std::move(folders.back());
            folders.pop_back();
            if (!addWatch(folder, isRoot && folder == root)) return;
            const auto entries =
                FileSystemUtilities::folderEntries(folder, FileSystemUtilities::FolderListingOptions{true, true});
            if (!entries) continue;
            for (const auto& entry : *entries) {
                std::string path = folder + "/" + entry.name;
                if (entry.kind == FileSystemUtilities::EntryKind::folder) {
                    if (existingFiles) existingFiles->push_back(path);
                    folders.push_back(std::move(path));
                } else if (existingFiles) {
                    existingFiles->push_back(std::move(path));
                }
            }
        }
    }

    // False once the watch limit is reached (no further watches are tried for this tree).
    bool addWatch(const std::string& path, bool isRoot) {
        if (maximumWatches && watchedFolders.size() >= *maximumWatches) return limitReached();
        const std::uint32_t mask = (isRoot ? (kWatcherReportedEvents | IN_EXCL_UNLINK) : kWatcherFolderMask) | kWatcherSelfEvents;
        const int descriptor = ::inotify_add_watch(inotify.get(), path.c_str(), mask);
        if (descriptor >= 0) {
            watchedFolders[descriptor] = path;
            return true;
        }
        if (errno == ENOSPC) return limitReached();
        return true; // vanished or unreadable meanwhile: nothing to watch there
    }

    bool limitReached() {
        if (!limitNoticed) {
            limitNoticed = true;
            notice(RealtimeWatchNotice::watchLimitReached);
        }
        return false;
    }

    void forgetTree(const std::string& folder) {
        for (auto it = watchedFolders.begin(); it != watchedFolders.end();) {
            if (watcherPathIsUnder(it->second, folder)) {
                ::inotify_rm_watch(inotify.get(), it->first);
                it = watchedFolders.erase(it);
            } else {
                ++it;
            }
        }
    }

    // A watched folder moved away or was removed: its watch and those below it are dropped (they
    // would go on reporting changes under the old path, where something else may now be). A root
    // is watched again when a folder, not a link, stands at its path now; what that folder holds
    // is reported, as for a folder moved in.
    void followSelfChange(std::string folder) {
        forgetTree(folder);
        if (roots.count(folder) == 0) return;
        struct stat info {};
        if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return;
        const int descriptor = ::inotify_add_watch(inotify.get(), folder.c_str(), kWatcherFolderMask | kWatcherSelfEvents);
        if (descriptor < 0) return;
        watchedFolders[descriptor] = folder;
        const auto entries = FileSystemUtilities::folderEntries(folder, FileSystemUtilities::FolderListingOptions{true, true});
        if (!entries) return;
        for (const auto& entry : *entries) {
            std::string path = folder + "/" + entry.name;
            pending.push_back(path);
            if (entry.kind == FileSystemUtilities::EntryKind::folder) watchTree(path, false, &pending);
        }
    }

    void handleEvent(const inotify_event& event) {
        if (event.mask & IN_Q_OVERFLOW) {
            notice(RealtimeWatchNotice::eventsLost);
            return;
        }
        const auto found = watchedFolders.find(event.wd);
        if (found == watchedFolders.end()) return;
        if (event.mask & IN_IGNORED) {
            watchedFolders.erase(found);
            return;
        }
        if (event.mask & kWatcherSelfEvents) {
            followSelfChange(found->second);
            return;
        }
        const std::string name = event.len > 0 ? std::string(event.name) : std::string();
        const std::string path = name.empty() ? found->second : found->second + "/" + name;
        if (!(event.mask & kWatcherReportedEvents)) return;
        pending.push_back(path);
        if (!(event.mask & IN_ISDIR) || name.empty()) return;
        if (event.mask & (IN_CREATE | IN_MOVED_TO)) {
            watchTree(path, false, &pending);
        } else if (event.mask & IN_MOVED_FROM) {
            forgetTree(path);
        }
    }

    void readEvents() {
        alignas(inotify_event) char buffer[65536];
        while (!stopped.load()) {
            const ssize_t length = ::read(inotify.get(), buffer, sizeof buffer);
            if (length <= 0) return; // EAGAIN: all read
            for (ssize_t offset = 0; offset < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
                handleEvent(*event);
                offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

    void run() {
        const auto latencySpan = std::chrono::duration_cast<WatcherClock::duration>(std::chrono::duration<double>(latency));
        // The previous delivery; far enough back that the first change goes out at once.
        WatcherClock::time_point lastDelivery = WatcherClock::now() - latencySpan;
        while (!stopped.load()) {
            int timeout = -1;
            if (!pending.empty()) {
                const auto wait = lastDelivery + latencySpan - WatcherClock::now();
                timeout = static_cast<int>(std::max<std::int64_t>(
                    0, std::chrono::ceil<std::chrono::milliseconds>(wait).count()));
            }
            pollfd descriptors[2] = {{inotify.get(), POLLIN, 0}, {wake.get(), POLLIN, 0}};
            const int ready = ::poll(descriptors, 2, timeout);
            if (stopped.load()) return;
            if (ready < 0 && errno != EINTR) return;
            if (ready > 0 && (descriptors[0].revents & POLLIN)) readEvents();
            const auto now = WatcherClock::now();
            if (!pending.empty() && now >= lastDelivery + latencySpan) {
                std::vector<std::string> delivered;
                delivered.swap(pending);
                lastDelivery = now;
                if (handler && !stopped.load()) handler(delivered);
            }
        }
    }
};

FSEventsFileWatcher::FSEventsFileWatcher(double latency, std::optional<std::size_t> maximumWatches)
    : latency_(latency > 0.1 ? latency : 0.1), maximumWatches_(maximumWatches) {}

FSEventsFileWatcher::~FSEventsFileWatcher() { stop(); }

void FSEventsFileWatcher::finish(const std::shared_ptr<Stream>& stream) {
    if (!stream) return;
    stream->stopped.store(true);
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(stream->wake.get(), &one, sizeof one);
    if (!stream->thread.joinable()) return;
    if (stream->thread.get_id() == std::this_thread::get_id()) {
        // Called from a handler: the thread ends by itself once the handler returns, holding
        // its own reference to the stream until then.
        stream->thread.detach();
    } else {
        stream->thread.join();
    }
}

void FSEventsFileWatcher::start(const std::vector<std::string>& paths, Handler handler, NoticeHandler noticeHandler) {
    std::shared_ptr<Stream> previous;
    std::shared_ptr<Stream> next;
    {
        std::lock_guard guard(lock_);
        previous = std::exchange(stream_, nullptr);
        if (previous) previous->stopped.store(true);

        std::vector<std::string> roots;
        for (const auto& path : paths) {
            std::error_code error;
            if (std::filesystem::exists(path, error)) roots.push_back(path);
        }
        if (!roots.empty()) {
            next = std::make_shared<Stream>();
            next->latency = latency_;
            next->maximumWatches = maximumWatches_;
            next->handler = std::move(handler);
            next->noticeHandler = std::move(noticeHandler);
            next->inotify.reset(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
            next->wake.reset(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
            if (!next->inotify.valid() || !next->wake.valid()) {
                next.reset();
            } else {
                // Notices found while the watches are added go out from the delivery thread.
                std::vector<RealtimeWatchNotice> early;
                NoticeHandler deliver = std::exchange(next->noticeHandler, [&early](RealtimeWatchNotice n) { early.push_back(n); });
                for (const auto& root : roots) {
                    next->roots.insert(root);
                    next->watchTree(root, true, nullptr);
                }
                next->noticeHandler = std::move(deliver);
                if (next->watchedFolders.empty()) {
                    next.reset();
                } else {
                    next->thread = std::thread([stream = next, early] {
                        for (const auto notice : early) stream->notice(notice);
                        stream->run();
                    });
                    stream_ = next;
                }
            }
        }
    }
    finish(previous);
}

void FSEventsFileWatcher::stop() {
    std::shared_ptr<Stream> previous;
    {
        std::lock_guard guard(lock_);
        previous = std::exchange(stream_, nullptr);
    }
    finish(previous);
}

bool FSEventsFileWatcher::isRunning() const {
    std::lock_guard guard(lock_);
    return stream_ != nullptr;
}

} // namespace corvane
