#pragma once

// The file-event watch under real-time protection, over inotify.
//
// RealtimeFileWatching is the capability the real-time controller holds (tests give it an
// in-memory variant): start(paths, handler, noticeHandler) replaces any running watch with one
// over those of `paths` that exist at that moment; stop() ends it. Neither reports a failure.
//
// FSEventsFileWatcher keeps the contract of the platform stream the product was designed around:
//  - one thread per running watch reads the events and calls the handlers, one call at a time;
//  - a watch on every folder below the roots (hidden ones too, never through a symbolic link),
//    and on every folder created or moved in later; the files such a folder already holds when
//    its watch is added are reported, so nothing written into it before that moment is missed;
//  - a creation, a closed write, a move in or out, an attribute change and a removal each report
//    the path; only changes from the start on are seen;
//  - the first change after a quiet spell is delivered at once; later ones are collected and
//    delivered together `latency` seconds after the previous delivery (duplicates stay);
//  - trouble that means changes may go unseen is a notice beside the handler: the kernel's queue
//    overflowed (eventsLost; the watch goes on), or no more folder watches could be added
//    (watchLimitReached, once per watch; the folders already watched stay watched). An optional
//    `maximumWatches` stands in for the system limit in tests;
//  - stop() and a new start() wait until the previous thread has ended, so no handler of an
//    earlier watch runs once they return; called from the delivery thread itself (inside a
//    handler) they do not wait for themselves: that thread ends after the handler returns.

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

enum class RealtimeWatchNotice {
    eventsLost,        // too many changes at once: some were not reported
    watchLimitReached, // the system's folder-watch limit: some folders are not watched
};

class RealtimeFileWatching {
public:
    using Handler = std::function<void(const std::vector<std::string>& paths)>;
    using NoticeHandler = std::function<void(RealtimeWatchNotice notice)>;

    virtual ~RealtimeFileWatching() = default;
    virtual void start(const std::vector<std::string>& paths, Handler handler, NoticeHandler noticeHandler = {}) = 0;
    virtual void stop() = 0;
};

class FSEventsFileWatcher final : public RealtimeFileWatching {
public:
    // A latency above 0.1 s is kept; anything else (zero, negative, not a number) becomes 0.1.
    explicit FSEventsFileWatcher(double latency, std::optional<std::size_t> maximumWatches = std::nullopt);
    ~FSEventsFileWatcher() override;
    FSEventsFileWatcher(const FSEventsFileWatcher&) = delete;
    FSEventsFileWatcher& operator=(const FSEventsFileWatcher&) = delete;

    double latency() const { return latency_; }

    void start(const std::vector<std::string>& paths, Handler handler, NoticeHandler noticeHandler = {}) override;
    void stop() override;

    // A watch runs (some root existed and the kernel gave a watch).
    bool isRunning() const;

private:
    struct Stream;
    static void finish(const std::shared_ptr<Stream>& stream);

    double latency_;
    std::optional<std::size_t> maximumWatches_;
    mutable std::mutex lock_;
    std::shared_ptr<Stream> stream_;
};

} // namespace corvane
