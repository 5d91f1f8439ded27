#pragma once

// A provider client for the remote review's tests: listing answers are scripted one per call (a
// page, or an error thrown with its sentence), deletion validates the confirmation with the
// process's guard exactly as the real clients do, then deletes every confirmed id except those
// scripted to fail. Either call can be held at a gate until the test lets it go, to show a
// request in flight. Every call is recorded.

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "CorvaneCore/Cloud/CloudProviderClientCore.hpp"
#include "CorvaneCore/Cloud/CloudProviderClientError.hpp"

namespace corvane::app::testing {

class RemoteReviewScriptedClient final : public CloudProviderClient {
public:
    using Answer = std::variant<CloudFilePage, std::string>;

    explicit RemoteReviewScriptedClient(CloudProvider provider = CloudProvider::dropbox) : provider_(provider) {}
    ~RemoteReviewScriptedClient() override { release(); }

    void scriptListing(Answer answer) {
        const std::lock_guard guard(lock_);
        listings_.push_back(std::move(answer));
    }
    void scriptFailure(const std::string& id, const std::string& reason) {
        const std::lock_guard guard(lock_);
        failures_[id] = reason;
    }
    // Calls made from now on wait until release().
    void hold() {
        const std::lock_guard guard(lock_);
        held_ = true;
    }
    void release() {
        {
            const std::lock_guard guard(lock_);
            held_ = false;
        }
        changed_.notify_all();
    }
    // How many calls are waiting at the gate.
    int waiting() const {
        const std::lock_guard guard(lock_);
        return waiting_;
    }
    std::vector<std::optional<std::string>> listedCursors() const {
        const std::lock_guard guard(lock_);
        return cursors_;
    }
    std::vector<std::vector<std::string>> deletionCalls() const {
        const std::lock_guard guard(lock_);
        return deletions_;
    }

    CloudProvider provider() const override { return provider_; }
    bool isConfigured() const override { return true; }
    bool isConnected() const override { return true; }
    CloudAccountInfo authorize() override { return {provider_, {}, {}, {}, {}}; }
    void revoke() override {}
    CloudAccountInfo accountInfo() override { return {provider_, {}, {}, {}, {}}; }

    CloudFilePage listFiles(const std::optional<std::string>& cursor) override {
        std::unique_lock guard(lock_);
        cursors_.push_back(cursor);
        waitAtGate(guard);
        if (listings_.empty()) return {};
        auto answer = std::move(listings_.front());
        listings_.pop_front();
        if (const auto* message = std::get_if<std::string>(&answer)) throw std::runtime_error(*message);
        return std::get<CloudFilePage>(answer);
    }

    CloudDeletionOutcome deleteFiles(const std::vector<std::string>& ids,
                                     const CloudDeletionConfirmation& confirmation) override {
        std::unique_lock guard(lock_);
        deletions_.push_back(ids);
        waitAtGate(guard);
        CloudDeletionGuard().validate(confirmation, provider_, ids, std::chrono::system_clock::now());
        CloudDeletionOutcome outcome{provider_, remoteDeletionMode(provider_), {}, {}};
        for (const auto& id : confirmation.itemIDs) {
            if (const auto failure = failures_.find(id); failure != failures_.end()) {
                outcome.failures.push_back({id, failure->second});
            } else {
                outcome.deletedItemIDs.push_back(id);
            }
        }
        return outcome;
    }

private:
    void waitAtGate(std::unique_lock<std::mutex>& guard) {
        ++waiting_;
        changed_.wait(guard, [this] { return !held_; });
        --waiting_;
    }

    CloudProvider provider_;
    mutable std::mutex lock_;
    std::condition_variable changed_;
    bool held_ = false;
    int waiting_ = 0;
    std::deque<Answer> listings_;
    std::map<std::string, std::string> failures_;
    std::vector<std::optional<std::string>> cursors_;
    std::vector<std::vector<std::string>> deletions_;
};

// A listed file with the fields the review shows.
inline CloudRemoteFile remoteReviewFile(const std::string& id, std::int64_t size = 1000, bool folder = false) {
    CloudRemoteFile file;
    file.id = id;
    file.name = id;
    file.path = "/" + id;
    file.sizeBytes = size;
    file.isFolder = folder;
    return file;
}

inline CloudFilePage remoteReviewPage(const std::vector<std::string>& ids, std::optional<std::string> next = {}) {
    CloudFilePage page;
    for (const auto& id : ids) page.files.push_back(remoteReviewFile(id));
    page.nextCursor = std::move(next);
    return page;
}

} // namespace corvane::app::testing
