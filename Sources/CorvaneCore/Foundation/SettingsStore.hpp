#pragma once

// Reads and writes the settings record as one JSON file (CorvanePaths::defaultSettingsURL()).
//
// The defaults are those of the home's layout (CorvaneSettings::defaults; as named when no layout
// is given): every program that reads one home's store passes the layout it runs under, so a home
// without a file (or a file without a key) reads the same in all of them.
//
// load() never fails: a missing, oversized (over 512 KiB), unreadable or undecodable file gives
// the default settings and is left on disk as it is. read() does the same and also says whether a
// file was there that could not be used, so the app can tell the user that their choices were not
// read (the agent and the bench only load). save() resolves the locale of a copy, writes
// pretty-printed JSON with sorted keys atomically (creating the folder), and, when the file it
// replaces is present but undecodable, first moves it aside as
// "settings.json.unreadable-<UTC stamp>" so the user's old configuration is never lost silently;
// it returns where that file went. save() throws FileOperationError (folder, move-aside or write)
// or CorvaneError (encoding); a failed save leaves the previous file intact. No lock: the last
// writer wins.

#include <cstdint>
#include <filesystem>
#include <optional>

#include "CorvaneCore/Foundation/CorvaneSettings.hpp"

namespace corvane {

class SettingsStore {
public:
    static constexpr std::int64_t maximumBytes = 524'288;

    // The defaults as named (a Mac home).
    explicit SettingsStore(std::filesystem::path url);
    SettingsStore(std::filesystem::path url, HomeLayoutKind layout);

    const std::filesystem::path& url() const { return url_; }

    struct Reading {
        CorvaneSettings settings;
        bool fileUnreadable = false;  // a file is there, but it gave the defaults
    };

    // Never throw for anything about the file, and never write.
    CorvaneSettings load() const;
    Reading read() const;
    // The new place of an unreadable file it moved aside, else nothing.
    std::optional<std::filesystem::path> save(const CorvaneSettings& settings) const;

private:
    std::filesystem::path url_;
    HomeLayoutKind layout_;
};

} // namespace corvane
