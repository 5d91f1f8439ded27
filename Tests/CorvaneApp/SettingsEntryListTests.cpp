// The settings screen's exclusion lists: a list is rebuilt only when its own set changed, and the
// editors share it instead of copying it; and the list model QML reads follows a new list in
// place, telling a view exactly the rows added and removed (or every row's data, or a reset, when
// the change is large), so that a view mirroring the signals always holds what the model holds.

#include <gtest/gtest.h>

#include <QtCore/QObject>
#include <QtTest/QAbstractItemModelTester>

#include <string>
#include <vector>

#include "CorvaneApp/SettingsScreen/SettingsEntryListModel.hpp"
#include "CorvaneApp/SettingsScreen/SettingsPresenter.hpp"

namespace corvane::app {
namespace {

TEST(SettingsExclusionListsTest, FollowRebuildsOnlyTheListsWhoseSetChanged) {
    CorvaneSettings settings;
    settings.excludedPaths = {"~/b", "~/a", "/Volumes/X"};
    settings.ignoredGroupKeys = {"duplicate:1"};
    auto lists = SettingsExclusionLists::of(settings);
    EXPECT_EQ(lists.excludedPaths, (std::vector<std::string>{"/Volumes/X", "~/a", "~/b"})) << "byte order";
    EXPECT_TRUE(lists.excludedAppBundleIdentifiers.empty());
    const auto before = lists;

    // Another field, then the same members written anew: nothing is rebuilt.
    settings.telemetryOptIn = !settings.telemetryOptIn;
    settings.excludedPaths = {"/Volumes/X", "~/a", "~/b"};
    lists.follow(settings);
    EXPECT_TRUE(lists.excludedPaths.sharesEntriesWith(before.excludedPaths));
    EXPECT_TRUE(lists.ignoredGroupKeys.sharesEntriesWith(before.ignoredGroupKeys));

    // One member added to one list, one removed from another, one list emptied.
    settings.excludedAppBundleIdentifiers.insert("com.example.App");
    settings.excludedPaths.erase("~/a");
    settings.ignoredGroupKeys.clear();
    lists.follow(settings);
    EXPECT_EQ(lists.excludedAppBundleIdentifiers, (std::vector<std::string>{"com.example.App"}));
    EXPECT_EQ(lists.excludedPaths, (std::vector<std::string>{"/Volumes/X", "~/b"}));
    EXPECT_FALSE(lists.excludedPaths.sharesEntriesWith(before.excludedPaths));
    EXPECT_TRUE(lists.ignoredGroupKeys.empty());
    EXPECT_EQ(lists, SettingsExclusionLists::of(settings));

    // The same length, another member: compared by entries, not by count.
    settings.excludedPaths = {"/Volumes/X", "~/c"};
    lists.follow(settings);
    EXPECT_EQ(lists.excludedPaths, (std::vector<std::string>{"/Volumes/X", "~/c"}));
}

TEST(SettingsExclusionListsTest, EditorsShareTheListsTheyAreGiven) {
    SettingsInput input;
    input.policy = CorvaneDistributionPolicy("direct");
    input.settings.excludedPaths = {"~/a"};
    input.settings.ignoredCandidateKeys = {"largeFile:~/x.mov"};
    const auto lists = SettingsExclusionLists::of(input.settings);
    const auto block = SettingsExclusionsPresenter::present(input, lists);
    ASSERT_EQ(block.editors.size(), 4u);
    EXPECT_TRUE(block.editors[0].entries.sharesEntriesWith(lists.excludedPaths));
    EXPECT_TRUE(block.editors[2].entries.sharesEntriesWith(lists.ignoredCandidateKeys));
    EXPECT_EQ(SettingsScreenPresenter::present(input, lists), SettingsScreenPresenter::present(input))
        << "kept lists show what lists taken afresh show";
}

// A view's copy of the rows, changed only as the model's signals say; after every signal it must
// hold exactly the model's rows.
class SettingsEntryRowsMirror {
public:
    explicit SettingsEntryRowsMirror(SettingsEntryListModel& model) : model_(model), rows_(all()) {
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, [this](const QModelIndex&, int first, int last) {
            for (int row = first; row <= last; ++row) rows_.insert(rows_.begin() + row, text(row));
            record("insert " + span(first, last));
        });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [this](const QModelIndex&, int first, int last) {
            rows_.erase(rows_.begin() + first, rows_.begin() + last + 1);
            record("remove " + span(first, last));
        });
        QObject::connect(&model, &QAbstractItemModel::dataChanged, [this](const QModelIndex& from, const QModelIndex& to) {
            for (int row = from.row(); row <= to.row(); ++row) rows_[static_cast<std::size_t>(row)] = text(row);
            record("data " + span(from.row(), to.row()));
        });
        QObject::connect(&model, &QAbstractItemModel::modelReset, [this] {
            rows_ = all();
            record("reset");
        });
        QObject::connect(&model, &SettingsEntryListModel::countChanged, [this] { log_.push_back("count"); });
    }

    const std::vector<std::string>& rows() const { return rows_; }
    std::vector<std::string> takeLog() { return std::exchange(log_, {}); }

private:
    std::string text(int row) const {
        return model_.data(model_.index(row), SettingsEntryListModel::EntryRole).toString().toStdString();
    }
    std::vector<std::string> all() const {
        std::vector<std::string> rows;
        for (int row = 0; row < model_.rowCount(); ++row) rows.push_back(text(row));
        return rows;
    }
    static std::string span(int first, int last) { return std::to_string(first) + "-" + std::to_string(last); }
    void record(std::string step) {
        EXPECT_EQ(rows_, all()) << "after " << step;
        log_.push_back(std::move(step));
    }

    SettingsEntryListModel& model_;
    std::vector<std::string> rows_;
    std::vector<std::string> log_;
};

// Collects the warnings Qt's model tester reports while it lives.
class SettingsEntryModelWarnings {
public:
    SettingsEntryModelWarnings() {
        seen().clear();
        previous_ = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
            if (type != QtDebugMsg && type != QtInfoMsg) seen().append(message);
        });
    }
    ~SettingsEntryModelWarnings() { qInstallMessageHandler(previous_); }
    static QStringList& seen() {
        static QStringList messages;
        return messages;
    }

private:
    QtMessageHandler previous_ = nullptr;
};

SettingsEntryList entryList(std::initializer_list<std::string> entries) { return SettingsEntryList(std::set(entries)); }

// Entries "e00" ... "e<count - 1>"; from `skipFrom` on (when not negative), the odd ones left out.
SettingsEntryList numberedEntries(int count, int skipFrom = -1) {
    std::set<std::string> values;
    for (int k = 0; k < count; ++k) {
        if (skipFrom >= 0 && k >= skipFrom && k % 2 == 1) continue;
        values.insert((k < 10 ? "e0" : "e") + std::to_string(k));
    }
    return SettingsEntryList(values);
}

TEST(SettingsEntryListModelTest, FollowsANewListWithTheFewestSignals) {
    const struct {
        const char* what;
        SettingsEntryList from;
        SettingsEntryList to;
        std::vector<std::string> told;
    } cases[] = {
        {"first entries", {}, entryList({"b", "a"}), {"insert 0-1", "count"}},
        {"one added in the middle", entryList({"a", "c"}), entryList({"a", "b", "c"}), {"insert 1-1", "count"}},
        {"one added at the end", entryList({"a", "b"}), entryList({"a", "b", "c"}), {"insert 2-2", "count"}},
        {"one removed", entryList({"a", "b", "c"}), entryList({"a", "c"}), {"remove 1-1", "count"}},
        {"the last one removed", entryList({"x"}), {}, {"remove 0-0", "count"}},
        {"removed, kept, removed, added", entryList({"a", "b", "c", "d"}), entryList({"b", "d", "e"}),
         {"remove 0-0", "remove 1-1", "insert 2-2", "count"}},
        {"a run replaced", entryList({"a", "b", "c", "z"}), entryList({"a", "x", "y", "z"}),
         {"remove 1-2", "insert 1-2"}},
        {"an uppercase initial sorts first", entryList({"b"}), entryList({"B", "b"}), {"insert 0-0", "count"}},
        {"the same entries built apart", entryList({"a", "b"}), entryList({"a", "b"}), {}},
    };
    const SettingsEntryModelWarnings warnings;
    for (const auto& c : cases) {
        SettingsEntryListModel model;
        model.setEntries(c.from);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
        SettingsEntryRowsMirror mirror(model);
        model.setEntries(c.to);
        EXPECT_EQ(mirror.takeLog(), c.told) << c.what;
        EXPECT_EQ(mirror.rows(), std::vector<std::string>(c.to.begin(), c.to.end())) << c.what;
        EXPECT_EQ(model.count(), static_cast<int>(c.to.size())) << c.what;
        EXPECT_EQ(model.entries(), c.to) << c.what;
    }
    EXPECT_TRUE(SettingsEntryModelWarnings::seen().isEmpty()) << SettingsEntryModelWarnings::seen().join('\n').toStdString();
}

TEST(SettingsEntryListModelTest, LargeChangesAreToldWholeAndTheSameListNotAtAll) {
    // Every other entry from the tenth on replaced by its successor: more runs than are told one
    // by one, with the number of entries unchanged, so every row's data changed.
    std::set<std::string> shifted;
    for (const auto& entry : numberedEntries(60)) shifted.insert(entry);
    for (int k = 11; k < 60; k += 2) {
        shifted.erase("e" + std::to_string(k));
        shifted.insert("e" + std::to_string(k) + "+");
    }
    SettingsEntryListModel model;
    model.setEntries(numberedEntries(60));
    SettingsEntryRowsMirror mirror(model);
    model.setEntries(SettingsEntryList(shifted));
    EXPECT_EQ(mirror.takeLog(), (std::vector<std::string>{"data 0-59"}));
    EXPECT_EQ(mirror.rows(), std::vector<std::string>(shifted.begin(), shifted.end()));

    // Fewer entries and many runs: a reset.
    const auto fewer = numberedEntries(60, 10);
    model.setEntries(fewer);
    EXPECT_EQ(mirror.takeLog(), (std::vector<std::string>{"reset", "count"}));
    EXPECT_EQ(mirror.rows(), std::vector<std::string>(fewer.begin(), fewer.end()));

    // The list it already shows, handed over again: no signal, not even the property's.
    int entriesSignals = 0;
    QObject::connect(&model, &SettingsEntryListModel::entriesChanged, [&] { ++entriesSignals; });
    model.setEntries(fewer);
    model.setEntriesValue(QVariant::fromValue(fewer));
    EXPECT_TRUE(mirror.takeLog().empty());
    EXPECT_EQ(entriesSignals, 0);

    // Anything but a list shows none.
    model.setEntriesValue(QVariant(QStringLiteral("~/a")));
    EXPECT_EQ(model.count(), 0);
    EXPECT_TRUE(mirror.rows().empty());
}

TEST(SettingsEntryListModelTest, AListHandedOverWhileAChangeIsToldIsTakenUpAfterIt) {
    SettingsEntryListModel model;
    model.setEntries(entryList({"a", "c"}));
    SettingsEntryRowsMirror mirror(model);
    const auto last = entryList({"b", "c"});
    bool handed = false;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] {
        if (!std::exchange(handed, true)) model.setEntries(last);
    });
    model.setEntries(entryList({"a", "b", "c"}));
    EXPECT_EQ(mirror.takeLog(), (std::vector<std::string>{"insert 1-1", "count", "remove 0-0", "count"}));
    EXPECT_EQ(mirror.rows(), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(model.entries(), last);
}

} // namespace
} // namespace corvane::app
