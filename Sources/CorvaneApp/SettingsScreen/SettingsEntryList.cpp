#include "CorvaneApp/SettingsScreen/SettingsEntryList.hpp"

#include <algorithm>

#include "CorvaneCore/Foundation/CorvaneSettings.hpp"

namespace corvane::app {

SettingsEntryList::SettingsEntryList(const std::set<std::string>& values) {
    if (!values.empty()) entries_ = std::make_shared<const std::vector<std::string>>(values.begin(), values.end());
}

const std::vector<std::string>& SettingsEntryList::entries() const {
    static const std::vector<std::string> none;
    return entries_ ? *entries_ : none;
}

bool SettingsEntryList::holds(const std::set<std::string>& values) const {
    return std::equal(begin(), end(), values.begin(), values.end());
}

bool operator==(const SettingsEntryList& a, const SettingsEntryList& b) {
    return a.sharesEntriesWith(b) || a.entries() == b.entries();
}

bool operator==(const SettingsEntryList& a, const std::vector<std::string>& b) { return a.entries() == b; }

namespace {

// Each list beside the set it is taken from.
template <typename Lists, typename Settings, typename Visit>
void eachExclusionList(Lists& lists, Settings& settings, Visit visit) {
    visit(lists.excludedPaths, settings.excludedPaths);
    visit(lists.excludedAppBundleIdentifiers, settings.excludedAppBundleIdentifiers);
    visit(lists.ignoredCandidateKeys, settings.ignoredCandidateKeys);
    visit(lists.ignoredGroupKeys, settings.ignoredGroupKeys);
}

} // namespace

SettingsExclusionLists SettingsExclusionLists::of(const CorvaneSettings& settings) {
    SettingsExclusionLists lists;
    eachExclusionList(lists, settings, [](SettingsEntryList& list, const std::set<std::string>& values) {
        list = SettingsEntryList(values);
    });
    return lists;
}

void SettingsExclusionLists::follow(const CorvaneSettings& settings) {
    eachExclusionList(*this, settings, [](SettingsEntryList& list, const std::set<std::string>& values) {
        if (!list.holds(values)) list = SettingsEntryList(values);
    });
}

} // namespace corvane::app
