#include "AppIcon.hpp"

#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>

#include <vector>

#include "CorvaneUI/Fonts/FontRegistration.hpp"

namespace corvane::app {

void installAppIcon(const std::filesystem::path& programFolder) {
    const auto layout = ui::BundleLayout::forProgramFolder(programFolder);
    std::vector<std::filesystem::path> candidates;
    if (layout.mainResources) candidates.push_back(*layout.mainResources / "Corvane.icns");
    const auto appBundle = layout.mainResources ? *layout.mainResources / "Corvane_CorvaneApp.bundle"
                                                : layout.mainBundle / "Corvane_CorvaneApp.bundle";
    candidates.push_back(appBundle / "AppIcon.svg");
    candidates.push_back(appBundle / "AppIcon.png");
    candidates.push_back(appBundle / "Corvane.icns");
    for (const auto& candidate : candidates) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(candidate, error)) continue;
        const QIcon icon(QString::fromStdString(candidate.string()));
        if (icon.pixmap(64, 64).isNull()) continue;
        QGuiApplication::setWindowIcon(icon);
        return;
    }
}

} // namespace corvane::app
