#pragma once

// The storage map view's state object: one per view, made by the view's QML and gone with it, so
// a new view starts without a tree. It holds the tree, the build flag, the graphic style, the
// navigation, the selection and the status line, walks the tree on a worker of its own, and
// publishes what the screen shows through the presenter. The folder's graphic, list and summary
// are rebuilt only when the folder, the graphic's size, the style, the colour scheme or the locale
// changes; a hover change only announces the new hovered path, which the graphic draws as an
// overlay and the list rows compare with their own.
//
// A view that goes away cancels its running walk and drops its result; a result that arrives after
// the state was replaced (a newer build, a test's setState) is dropped too. Everything but the
// walk runs on the main thread.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QThreadPool>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "CorvaneApp/StorageMap/StorageMapPresenter.hpp"
#include "CorvaneCore/Foundation/ScanCancellationToken.hpp"

namespace corvane::app {

class CorvaneViewModel;

class StorageMapViewController : public QObject {
    Q_OBJECT
    // The central view model: its locale, the module's findings and the footer's hand-offs.
    Q_PROPERTY(QObject* viewModel READ viewModelObject WRITE setViewModelObject NOTIFY viewModelChanged)
    // The module raw value whose accent tints the graphic ("storageMap").
    Q_PROPERTY(QString module READ module WRITE setModule NOTIFY presentationChanged)
    // The folder to map; empty: the home scans inspect.
    Q_PROPERTY(QString scanRoot READ scanRoot WRITE setScanRoot NOTIFY presentationChanged)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY presentationChanged)
    // "treemap" or "sunburst"; other texts are ignored.
    Q_PROPERTY(QString graphicStyle READ graphicStyle WRITE setGraphicStyle NOTIFY presentationChanged)
    // Phase, legend, header, breadcrumbs and texts (StorageMapPresentationVariant.hpp).
    Q_PROPERTY(QVariantMap presentation READ presentation NOTIFY presentationChanged)
    // The list rows and the graphic's text labels: new only when the folder's graphic is rebuilt.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY graphicChanged)
    Q_PROPERTY(QVariantList graphicLabels READ graphicLabels NOTIFY graphicChanged)
    Q_PROPERTY(QVariantMap graphicCentre READ graphicCentre NOTIFY graphicChanged)
    // Every tile or slice with its accessible label, hint and place (StorageMapPresentationVariant.hpp).
    Q_PROPERTY(QVariantList graphicItems READ graphicItems NOTIFY graphicChanged)
    Q_PROPERTY(QVariantMap footer READ footer NOTIFY presentationChanged)
    Q_PROPERTY(QString selectedPath READ selectedPath NOTIFY presentationChanged)
    Q_PROPERTY(QString hoveredPath READ hoveredPath NOTIFY hoverChanged)

public:
    using TreeBuilder =
        std::function<std::optional<StorageNode>(const std::filesystem::path& root, const ScanContext& context)>;

    explicit StorageMapViewController(QObject* parent = nullptr);
    ~StorageMapViewController() override;

    QObject* viewModelObject() const;
    void setViewModelObject(QObject* object);
    void setViewModel(CorvaneViewModel* viewModel);
    QString module() const { return module_; }
    void setModule(const QString& rawValue);
    QString scanRoot() const { return scanRoot_; }
    void setScanRoot(const QString& path);
    bool dark() const { return dark_; }
    void setDark(bool dark);
    QString graphicStyle() const;
    void setGraphicStyle(const QString& rawValue);
    QVariantMap presentation() const { return presentation_; }
    QVariantList rows() const { return rows_; }
    QVariantList graphicLabels() const { return graphicLabels_; }
    QVariantMap graphicCentre() const { return graphicCentre_; }
    QVariantList graphicItems() const { return graphicItems_; }
    QVariantMap footer() const { return footer_; }
    QString selectedPath() const;
    QString hoveredPath() const;

    // The view came on screen: builds when there is no tree and no build runs.
    Q_INVOKABLE void appear();
    // Without force an existing tree is kept; with force it is read again from the root.
    Q_INVOKABLE void buildTree(bool force);
    Q_INVOKABLE void goBack();
    // A breadcrumb.
    Q_INVOKABLE void navigateTo(const QString& path);
    // A row's click, and its double-click (drills into a folder row).
    Q_INVOKABLE void selectRow(const QString& path);
    Q_INVOKABLE void drillRow(const QString& path, bool isDirectory, bool isAggregate);
    // The pointer over a row, tile or slice; empty: it left.
    Q_INVOKABLE void hover(const QString& path);
    // A tile or slice activated without the pointer (keyboard, screen reader): what a tap on it
    // does. The centre's activation goes up one level, as its tap does.
    Q_INVOKABLE void activateItem(const QString& path);
    Q_INVOKABLE void activateCentre();
    Q_INVOKABLE void revealSelection();
    // Hands the selection's finding to the view model's confirmation; when that action finishes,
    // its outcome is said on the map's own status line, beside the button that asked, and the map
    // is measured again, showing the same folder.
    Q_INVOKABLE void requestReviewOfSelection();

    // ---- The graphic (C++ drawing item)
    // The area's size in points; a change rebuilds the folder's graphic.
    void setGraphicSize(double width, double height);
    // Null without a tree.
    const StorageMapFolderPresentation* folderPresentation() const;
    // Changes whenever the folder's graphic was rebuilt.
    std::uint64_t graphicRevision() const { return graphicRevision_; }
    // A tap at a point of the graphic: an item (select, maybe drill), the centre (back) or nothing.
    void tapGraphic(double x, double y);
    // The pointer at a point of the graphic (none: it left).
    void hoverGraphic(std::optional<std::pair<double, double>> point);

    // ---- Records, for the host and tests
    const StorageMapViewState& state() const { return state_; }
    // Replaces the whole state; a walk still running is dropped.
    void setState(StorageMapViewState state);
    // The module's findings as the host hands them over; until then what the module screen lists.
    void setCandidates(std::vector<ScanCandidate> candidates);
    // How a tree is read (default: the storage map scanner, 4 levels); runs on the worker.
    void setTreeBuilder(TreeBuilder builder);
    // The root a build walks: the scan root, else the view model's scan home.
    std::filesystem::path rootPath() const;
    // The home that "~/" findings are relative to.
    std::filesystem::path homeDirectory() const;
    // True while no walk is on the worker (tests wait for it).
    bool isIdle() const;

signals:
    void viewModelChanged();
    void presentationChanged();
    void graphicChanged();
    void hoverChanged();

private:
    StorageMapScreenInput screenInput() const;
    std::vector<ScanCandidate> moduleCandidates() const;
    StorageMapSizeTexts& sizes();
    void cancelWalk();
    void applyBuild(std::uint64_t generation, std::shared_ptr<const StorageMapTree> tree, std::string rootPath);
    // Rebuilds what changed and announces it.
    void publish();
    void refreshFolder();
    // The view model finished an action: the outcome of the one this map asked for.
    void actionFinished();

    QPointer<CorvaneViewModel> viewModel_;
    QString module_ = QStringLiteral("storageMap");
    QString scanRoot_;
    bool dark_ = false;
    StorageMapViewState state_;
    std::optional<std::vector<ScanCandidate>> candidates_;
    // The folders offered no removal (StorageMapViewRules::keptFolders), for the home mapped.
    std::vector<std::string> keptFolders_;
    std::filesystem::path keptFoldersHome_;
    // The finding handed to the confirmation, until its action finishes.
    std::optional<std::string> actedCandidateID_;
    // After a re-measure: the folder to show again and the sentence to keep on the status line.
    std::optional<std::string> returnPath_;
    std::optional<std::string> keptStatus_;
    TreeBuilder builder_;
    std::optional<StorageMapSizeTexts> sizes_;
    std::shared_ptr<ScanCancellationToken> walkToken_;
    std::uint64_t generation_ = 0;
    double graphicWidth_ = 1;
    double graphicHeight_ = 1;

    // The folder presentation and what it was built from.
    struct FolderKey {
        const StorageMapTree* tree = nullptr;
        const StorageNode* node = nullptr;
        StorageMapGraphicStyle style = StorageMapGraphicStyle::treemap;
        double width = 0;
        double height = 0;
        bool dark = false;
        std::string module;
        std::string locale;
        bool operator==(const FolderKey&) const = default;
    };
    std::optional<FolderKey> folderKey_;
    std::optional<StorageMapFolderPresentation> folder_;
    std::uint64_t graphicRevision_ = 0;

    QVariantMap presentation_;
    QVariantList rows_;
    QVariantList graphicLabels_;
    QVariantMap graphicCentre_;
    QVariantList graphicItems_;
    QVariantMap footer_;
    QThreadPool walker_;
};

} // namespace corvane::app
