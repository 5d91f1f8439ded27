// Every symbol name the screens use has a drawing in the symbol table, so no screen shows the
// placeholder glyph: the names the engine and the presenters hand out (module, tool, empty-state
// and provider symbols, the sidebar's rows) and the names written in the screens' own sources (QML
// symbol properties, and the dotted symbol names of the presenters' C++). Render tests add the
// names a screen actually draws: SymbolIcon warns for a name without a drawing.

#include <QtCore/QRegularExpression>
#include <QtCore/QString>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "CorvaneApp/ModuleScreen/ModuleToolSymbols.hpp"
#include "CorvaneApp/Shell/ShellPresenter.hpp"
#include "CorvaneCore/Foundation/CloudProvider.hpp"
#include "CorvaneCore/Foundation/CorvaneModuleSummary.hpp"
#include "CorvaneCore/Foundation/DistributionPolicy.hpp"
#include "CorvaneUI/Tokens/ModuleStyle.hpp"
#include "CorvaneUI/Tokens/SymbolTable.hpp"

namespace corvane::app {
namespace {

namespace fs = std::filesystem;

fs::path symbolCoverageSourceRoot() {
    const char* root = std::getenv("CORVANE_TEST_SOURCE_DIR");
    return fs::path(root ? root : ".") / "Sources";
}

std::string symbolCoverageFileText(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Name -> the first file that uses it.
using SymbolUses = std::map<std::string, std::string>;

bool symbolCoverageLooksLikeName(const QString& text) {
    static const QRegularExpression shape(QStringLiteral("^[a-z][a-z0-9]*(\\.[a-z0-9]+)*$"));
    return shape.match(text).hasMatch();
}

// QML: the string literals of a symbol property (`name:` of a SymbolIcon, `symbol:`, `icon:`, and
// any `...Symbol:` or `...Icon:`), including both arms of a conditional and a `??` fallback;
// comparisons with a literal and token groups are not names.
void symbolCoverageCollectQml(const fs::path& file, SymbolUses& uses) {
    static const QRegularExpression property(
        QStringLiteral("^\\s*(name|symbol|icon|glyph|[a-z][A-Za-z]*Symbol|[a-z][A-Za-z]*Icon)\\s*:(.*)$"));
    static const QRegularExpression notNames(
        QStringLiteral("(===?|!==?)\\s*\"[^\"]*\"|\"[^\"]*\"\\s*(===?|!==?)|group:\\s*\"[^\"]*\""));
    static const QRegularExpression literal(QStringLiteral("\"([^\"]*)\""));
    std::istringstream lines(symbolCoverageFileText(file));
    for (std::string line; std::getline(lines, line);) {
        const auto match = property.match(QString::fromStdString(line));
        if (!match.hasMatch()) continue;
        const QString value = match.captured(2).replace(notNames, QString());
        for (auto it = literal.globalMatch(value); it.hasNext();) {
            const QString name = it.next().captured(1);
            if (symbolCoverageLooksLikeName(name)) uses.emplace(name.toStdString(), file.string());
        }
    }
}

// C++ of the screens: every dotted lower-case literal ("doc.on.doc") is a symbol name unless it is
// a file name, a reverse-domain identifier, a theme token reference or a system setting's name.
void symbolCoverageCollectCpp(const fs::path& file, SymbolUses& uses) {
    static const QRegularExpression dotted(QStringLiteral("\"([a-z][a-z0-9]*(\\.[a-z0-9]+)+)\""));
    static const QRegularExpression notSymbol(QStringLiteral(
        "^((com|org|corvane|group|palette|ink|surface|shadow|vm)\\..*|.*\\.(json|sock|lock|desktop|plist))$"));
    const QString text = QString::fromStdString(symbolCoverageFileText(file));
    for (auto it = dotted.globalMatch(text); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (!notSymbol.match(name).hasMatch()) uses.emplace(name.toStdString(), file.string());
    }
}

SymbolUses symbolCoverageScreenSources() {
    SymbolUses uses;
    for (const char* program : {"CorvaneApp", "CorvaneUI", "CorvaneMenu", "CorvaneWidget"}) {
        for (const auto& entry : fs::recursive_directory_iterator(symbolCoverageSourceRoot() / program)) {
            if (!entry.is_regular_file()) continue;
            const auto extension = entry.path().extension();
            if (extension == ".qml") symbolCoverageCollectQml(entry.path(), uses);
            if (extension == ".cpp" || extension == ".hpp") symbolCoverageCollectCpp(entry.path(), uses);
        }
    }
    return uses;
}

TEST(SymbolCoverage, EveryNameTheScreensWriteHasADrawing) {
    const SymbolUses uses = symbolCoverageScreenSources();
    // The walk finds the screens' symbols (a broken pattern would find none and pass).
    EXPECT_GT(uses.size(), 100u);
    EXPECT_TRUE(uses.count("checkmark.circle.fill"));
    EXPECT_TRUE(uses.count("arrow.triangle.2.circlepath"));
    for (const auto& [name, file] : uses) {
        EXPECT_TRUE(ui::hasSymbol(name)) << '"' << name << "\" in " << file;
    }
}

TEST(SymbolCoverage, EveryNameTheEngineAndPresentersHandOutHasADrawing) {
    std::set<std::string> names;
    for (CorvaneModule module : allCorvaneModules()) {
        const auto style = ui::moduleStyle(toString(module));
        names.emplace(style.surfaceIcon);
        names.emplace(style.sidebarIcon);
        names.emplace(emptyStateIcon(module));
    }
    for (CorvaneToolID tool : allCorvaneToolIDs()) names.emplace(toolSymbolName(tool));
    for (CloudProvider provider : allCloudProviders()) names.emplace(settingsGlyph(provider));
    for (const std::string_view channel :
         {CorvaneDistributionPolicy::directChannel, CorvaneDistributionPolicy::appStoreFreeChannel}) {
        for (const auto& entry : sidebarNavigation(CorvaneDistributionPolicy(channel), "en",
                                                   [](CorvaneModule) { return 0; }, std::nullopt)) {
            if (entry.kind == SidebarEntry::Kind::row) names.insert(entry.symbol);
        }
    }
    names.insert(sidebarSettingsRow("en").symbol);
    for (const auto& name : names) {
        EXPECT_TRUE(ui::hasSymbol(name)) << '"' << name << '"';
    }
}

TEST(SymbolCoverage, NoSidebarRowOrCareTileShowsThePlaceholderCircle) {
    // The circle stands in where an area has no symbol; every row of the sidebar and every care
    // module's tile has one of its own.
    const CorvaneDistributionPolicy direct(CorvaneDistributionPolicy::directChannel);
    for (const auto& entry : sidebarNavigation(direct, "en", [](CorvaneModule) { return 0; }, std::nullopt)) {
        if (entry.kind != SidebarEntry::Kind::row) continue;
        EXPECT_NE(entry.symbol, "circle") << entry.title;
    }
    for (CorvaneModule module : CorvaneDistributionPolicy::directCareModules()) {
        EXPECT_NE(ui::moduleStyle(toString(module)).surfaceIcon, "circle") << toString(module);
    }
}

} // namespace
} // namespace corvane::app
