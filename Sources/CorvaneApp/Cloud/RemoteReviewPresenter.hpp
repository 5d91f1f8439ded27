#pragma once

// Everything the remote file review and its confirmation sheet show, from the review's state: the
// header, which content (loading, list, empty) and its texts, one row per listed item (built only
// for the rows on screen), the "Load more files" button, the footer band and the sheet. Pure: no Qt.
//
// A batch that holds folders says so in danger ink and its folder rows say that everything inside
// goes too, since deleting a folder at the provider removes its contents.

#include <string>
#include <vector>

#include "CorvaneApp/Cloud/RemoteReviewState.hpp"
#include "CorvaneCore/Foundation/LocaleFormatters.hpp"

namespace corvane::app {

struct RemoteReviewRow {
    std::string id;
    std::string name;
    std::string path;
    std::string sizeText;
    std::string dateText; // empty without a modification date
    std::string symbol;   // "folder" or "doc"
    bool isSelected = false;
    bool isCached = false;
    std::string accessibilityLabel;
    std::string accessibilityValue;

    bool operator==(const RemoteReviewRow&) const = default;
};

struct RemoteReviewSheetRow {
    std::string id;
    std::string path;
    std::string sizeText;
    std::string accessibilityLabel;

    bool operator==(const RemoteReviewSheetRow&) const = default;
};

struct RemoteReviewSheet {
    bool presented = false;
    std::string notice;
    std::string scope;
    std::string folderWarning; // empty unless the batch holds a folder
    std::vector<RemoteReviewSheetRow> rows;
    bool cancelEnabled = true;
    bool confirmEnabled = false;
    std::string confirmTitle;
    std::string confirmAccessibilityLabel;
    std::string confirmHint;

    bool operator==(const RemoteReviewSheet&) const = default;
};

struct RemoteReviewFooter {
    bool showsStatus = false;
    std::string statusText;
    bool statusDanger = false;
    std::string summary;
    std::string summaryAccessibilityLabel;
    std::string capNote;
    bool reloadEnabled = true;
    std::string reloadAccessibilityLabel;
    std::string deleteTitle;
    bool deleteEnabled = false;
    std::string deleteAccessibilityLabel;

    bool operator==(const RemoteReviewFooter&) const = default;
};

struct RemoteReviewPresentation {
    std::string accessibilityLabel;
    std::string title;
    std::string glyph;
    std::string content; // "loading", "list" or "empty"
    std::string loadingText;
    std::string loadingAccessibilityLabel;
    std::string emptyText;
    std::string emptyAccessibilityLabel;
    bool showsLoadMore = false;
    bool loadMoreEnabled = false;
    bool loadMoreBusy = false;
    std::string loadMoreAccessibilityLabel;
    RemoteReviewFooter footer;
    RemoteReviewSheet sheet;

    bool operator==(const RemoteReviewPresentation&) const = default;
};

struct RemoteReviewPresenter {
    static constexpr const char* subtitle =
        "Review remote files, select the ones to remove, then confirm. Deletions are sent to the provider over its "
        "API \u2014 your local copies are not touched here.";
    static constexpr const char* rowHint = "Selects or deselects this file for the deletion review batch.";
    static constexpr const char* loadMoreHint = "Fetches the next page of remote files from the provider.";
    static constexpr const char* deleteHint =
        "Opens a confirmation sheet listing exactly the selected items before anything is deleted.";
    static constexpr const char* folderWarning = "Folders are deleted with everything inside them.";

    // Everything but the list's rows.
    static RemoteReviewPresentation present(const RemoteReviewState& state, CloudProvider provider,
                                            const LocaleFormatters& formatters);
    static RemoteReviewRow row(const CloudRemoteFile& file, bool selected, const LocaleFormatters& formatters);
};

} // namespace corvane::app
