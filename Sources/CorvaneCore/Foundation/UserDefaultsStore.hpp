#pragma once

// A program's user defaults: a few small preferences that belong to the program rather than to
// the settings record ("corvane.appearance", "corvane.hasCompletedOnboarding"), kept as one JSON
// object in "defaults.json" beside the settings file. One file per program; the app writes it,
// the widget only reads it.
//
// Reads never fail: a missing, oversized (over 64 KiB) or undecodable file, and a key holding a
// value of another type, read as the key's default. Writes change one key under the file's lock
// (read, change, atomic rewrite), keep every other key as it was, and move an undecodable file
// aside before replacing it; they throw FileOperationError or CorvaneError and then leave the
// previous file intact.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

class CorvanePaths;

class UserDefaultsStore {
public:
    static constexpr std::int64_t maximumBytes = 65'536;
    static constexpr std::string_view appearanceKey = "corvane.appearance";
    static constexpr std::string_view hasCompletedOnboardingKey = "corvane.hasCompletedOnboarding";
    static constexpr std::string_view defaultAppearance = "system";

    explicit UserDefaultsStore(std::filesystem::path url);
    // "defaults.json" in the support folder of the given paths, beside "settings.json".
    static std::filesystem::path defaultURL(const CorvanePaths& paths);

    const std::filesystem::path& url() const { return url_; }

    std::optional<std::string> string(std::string_view key) const;
    std::optional<bool> boolean(std::string_view key) const;
    void setString(std::string_view key, std::string_view value) const;
    void setBoolean(std::string_view key, bool value) const;
    // Whole numbers only: a fraction, or a number beyond 64 bits, reads as absent.
    std::optional<std::int64_t> integer(std::string_view key) const;
    void setInteger(std::string_view key, std::int64_t value) const;
    void remove(std::string_view key) const;

    // The stored appearance text as written ("weird" included), else "system". Judging the text
    // is the reader's business.
    std::string appearance() const;
    // False unless the key holds true.
    bool hasCompletedOnboarding() const;

private:
    std::filesystem::path url_;
};

} // namespace corvane
