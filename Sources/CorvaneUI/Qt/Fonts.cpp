/*
 * Hands the bundle's font files to Qt's font database, through one static registrar that both
 * registration overloads share.
 */
#include "CorvaneUI/Qt/Fonts.hpp"

#include <QtCore/QCoreApplication>
#include <QtGui/QFontDatabase>

namespace corvane::ui {
namespace {

FontRegistrar& processRegistrar() {
    static FontRegistrar registrar;
    return registrar;
}

} // namespace

QString interfaceFontFamily() { return QStringLiteral("Inter"); }

int registerInterfaceFonts() {
    const std::filesystem::path folder = QCoreApplication::applicationDirPath().toStdString();
    return registerInterfaceFonts(BundleLayout::forProgramFolder(folder));
}

int registerInterfaceFonts(const BundleLayout& layout) {
    int accepted = 0;
    processRegistrar().registerOnce(layout, [&accepted](const std::filesystem::path& file) {
        // Qt answers -1 for a file it cannot load; 0 is a valid id and counts as accepted.
        if (QFontDatabase::addApplicationFont(QString::fromStdString(file.string())) >= 0) {
            ++accepted;
        }
    });
    return accepted;
}

} // namespace corvane::ui
