#pragma once

// The product typeface. The interface's text styles name three faces (regular, medium, semibold);
// here the Inter family stands for all of them, in the weights of the faces. Its OpenType files
// travel in the interface resource bundle and are registered with the font database at start-up.

#include <QtCore/QString>

#include <filesystem>

#include "CorvaneUI/Fonts/FontRegistration.hpp"

namespace corvane::ui {

QString interfaceFontFamily();

// Registers the font files of the program's resource bundle (looked up around the program's folder)
// once per process; later calls do nothing. Needs a QGuiApplication. Returns the number of files
// the font database accepted. Without the bundle or its fonts, text is drawn in the system's face.
int registerInterfaceFonts();

// The same with an explicit layout, for programs and tests that place the bundle elsewhere. Shares
// the once-per-process guard with the call above.
int registerInterfaceFonts(const BundleLayout& layout);

} // namespace corvane::ui
