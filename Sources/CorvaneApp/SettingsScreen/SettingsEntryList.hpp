#pragma once

// The entries of one exclusion list in byte order, as an immutable value that every copy shares: a
// copy costs one reference count, so the settings screen's publisher, its presentation and the list
// model QML reads all hold the same entries. SettingsExclusionLists keeps the four lists of a
// settings copy and builds a list anew only when its set has changed, so a keystroke or a switch
// elsewhere on the screen rebuilds none of lists that may hold many thousand entries.

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace corvane {
struct CorvaneSettings;
}

namespace corvane::app {

class SettingsEntryList {
public:
    using value_type = std::string;
    using const_iterator = std::vector<std::string>::const_iterator;

    SettingsEntryList() = default;
    // The members of `values`, which a set of strings keeps in byte order.
    explicit SettingsEntryList(const std::set<std::string>& values);

    std::size_t size() const { return entries().size(); }
    bool empty() const { return entries().empty(); }
    const_iterator begin() const { return entries().begin(); }
    const_iterator end() const { return entries().end(); }
    const std::string& operator[](std::size_t position) const { return entries()[position]; }

    // Whether both hold the very same entries (one was copied from the other): no entry is read.
    bool sharesEntriesWith(const SettingsEntryList& other) const { return entries_ == other.entries_; }
    // Whether this holds exactly the members of `values`.
    bool holds(const std::set<std::string>& values) const;

    // Equal entries, whether shared or built apart.
    friend bool operator==(const SettingsEntryList& a, const SettingsEntryList& b);
    friend bool operator==(const SettingsEntryList& a, const std::vector<std::string>& b);

private:
    const std::vector<std::string>& entries() const;

    // Null for an empty list.
    std::shared_ptr<const std::vector<std::string>> entries_;
};

// The exclusions block's four lists, each taken from the set of the same name in the settings.
struct SettingsExclusionLists {
    SettingsEntryList excludedPaths;
    SettingsEntryList excludedAppBundleIdentifiers;
    SettingsEntryList ignoredCandidateKeys;
    SettingsEntryList ignoredGroupKeys;

    static SettingsExclusionLists of(const CorvaneSettings& settings);
    // Brings the lists up to `settings`: a list whose set changed is built anew, every other one
    // keeps its entries (and so its sharing with the presentation shown).
    void follow(const CorvaneSettings& settings);

    bool operator==(const SettingsExclusionLists&) const = default;
};

} // namespace corvane::app
