#pragma once

// The stores a snapshot run of the app works on. The run renders from what the user's stores hold
// and writes none of them (activity, settings, appearance, protection state, health history, ...):
// each store file of the user's support folder is copied into a private temporary folder, and the
// view model, its services and the appearance store are built over that copy, so the run's own
// scans and appearance passes land there and go with the folder. Only the widget's snapshot, the
// run's published output, is written where the widget reads it (WidgetSnapshotWriter resolves that
// place from the user's home itself).

#include <memory>
#include <optional>
#include <string>

#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Foundation/PrivateTemporaryFolder.hpp"

namespace corvane::app {

class SnapshotStores {
public:
    // Copies the store files of `user`'s support folder; a file that cannot be copied is read as
    // missing by the run and named in `error`. Throws CorvaneError when no private folder can be made.
    explicit SnapshotStores(const CorvanePaths& user);

    // The user's home with the support folder inside the private copy.
    const CorvanePaths& paths() const { return paths_; }
    // The first file that could not be copied, as a sentence; none when every one was.
    const std::optional<std::string>& error() const { return error_; }

private:
    std::unique_ptr<PrivateTemporaryFolder> folder_;
    CorvanePaths paths_;
    std::optional<std::string> error_;
};

} // namespace corvane::app
