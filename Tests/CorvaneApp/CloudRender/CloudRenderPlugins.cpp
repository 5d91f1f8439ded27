// The app's QML module, beside the design system's that the shared render entry imports.

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Corvane_AppPlugin)
