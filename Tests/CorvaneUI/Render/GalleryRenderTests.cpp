// The gallery of form controls and the modal sheet, drawn in both appearances through the one
// capture writer, and what must never leave a masked field: its secret reaches neither the capture
// (PNG texts), nor the accessibility tree, nor the log.

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QAccessible>
#include <QtQml/QQmlProperty>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cstdlib>

#include "CorvaneUI/Qt/ScreenCapture.hpp"
#include "QmlWarnings.hpp"
#include "RenderSupport.hpp"
#include "Support/TempDir.hpp"

namespace corvane::ui::testing {
namespace {

const QString kSecret = QStringLiteral("s3cret");

// Where the captures go: the render output when the run names one, else a scratch folder.
QString captureFolder(const corvane::testing::TempDir& scratch) {
    const char* output = std::getenv("CORVANE_RENDER_OUTPUT");
    const QString folder = output && *output ? QString::fromLocal8Bit(output) : QString::fromStdString(scratch.path().string());
    QDir().mkpath(folder);
    return folder;
}

// Writes <name>-<appearance>.png and .json through the capture writer; returns the JSON text.
QString capture(QQuickWindow* window, const QString& folder, const QString& name, const QString& appearance) {
    const QString png = QDir(folder).filePath(QStringLiteral("%1-%2.png").arg(name, appearance));
    QString error;
    EXPECT_TRUE(writeScreenCapture(window, png, &error)) << error.toStdString();
    QFile json(png.chopped(4) + QStringLiteral(".json"));
    EXPECT_TRUE(json.open(QIODevice::ReadOnly));
    return QString::fromUtf8(json.readAll());
}

// Every name, description and value in the accessibility tree below `node`.
void collectAccessibleTexts(QAccessibleInterface* node, QStringList& texts, int depth = 0) {
    if (!node || depth > 64) return;
    for (QAccessible::Text kind : {QAccessible::Name, QAccessible::Description, QAccessible::Value}) {
        const QString text = node->text(kind);
        if (!text.isEmpty()) texts.append(text);
    }
    for (int i = 0; i < node->childCount(); ++i) collectAccessibleTexts(node->child(i), texts, depth + 1);
}

// Every text item (Text, and what derives from it) below `item`.
void collectTextItems(QQuickItem* item, QList<QQuickItem*>& texts) {
    if (item->inherits("QQuickText")) texts.append(item);
    for (QQuickItem* child : item->childItems()) collectTextItems(child, texts);
}

QStringList accessibleTexts(QQuickWindow* window) {
    QStringList texts;
    collectAccessibleTexts(QAccessible::queryAccessibleInterface(window), texts);
    return texts;
}

void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

class Gallery : public ::testing::TestWithParam<const char*> {};

TEST_P(Gallery, DrawsEveryControlAndKeepsTheSecretOutOfEveryReadout) {
    const QString appearance = QString::fromLatin1(GetParam());
    const corvane::testing::TempDir scratch;
    const QString folder = captureFolder(scratch);
    takeQtMessages();

    RenderedScene scene(QStringLiteral("ComponentsGallery"), appearance);
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    QQuickItem* masked = scene.item(QStringLiteral("fieldMasked"));
    ASSERT_NE(masked, nullptr);
    EXPECT_EQ(QQmlProperty::read(masked, QStringLiteral("text")).toString(), kSecret);

    // At rest, with keyboard focus on the first picker (its ring shows).
    scene.item(QStringLiteral("segmentedEqual"))->forceActiveFocus(Qt::TabFocusReason);
    settle();
    const QString rest = capture(scene.window(), folder, QStringLiteral("components-gallery"), appearance);
    EXPECT_FALSE(rest.contains(kSecret));
    // Markup in titles, placeholders and values is shown as written.
    for (const char* literal : {"Sounds <b>x</b>", "Placeholder <b>x</b>", "cache <b>x</b>", "Advanced categories <b>x</b>"}) {
        EXPECT_TRUE(rest.contains(QString::fromUtf8(literal))) << literal;
    }
    EXPECT_FALSE(rest.contains(QStringLiteral("Hidden content"))); // collapsed section

    // The pop-up list open.
    QQuickItem* menu = scene.item(QStringLiteral("menuPicker"));
    QMetaObject::invokeMethod(menu, "openMenu");
    settle();
    EXPECT_TRUE(QQmlProperty::read(menu, QStringLiteral("menuOpen")).toBool());
    const QString menuOpen = capture(scene.window(), folder, QStringLiteral("components-gallery-menu"), appearance);
    EXPECT_TRUE(menuOpen.contains(QStringLiteral("Deutsch")));
    // Every text that shows markup, the open list's rows included, shows it as written.
    QList<QQuickItem*> textItems;
    collectTextItems(scene.window()->contentItem(), textItems);
    int showingMarkup = 0;
    for (QQuickItem* text : textItems) {
        if (!QQmlProperty::read(text, QStringLiteral("text")).toString().contains(QStringLiteral("<b>x</b>"))) continue;
        ++showingMarkup;
        EXPECT_EQ(QQmlProperty::read(text, QStringLiteral("textFormat")).toInt(), 0) // Text.PlainText
            << "a text inside " << text->parentItem()->metaObject()->className() << " renders markup";
    }
    EXPECT_GT(showingMarkup, 0);
    QTest::keyClick(scene.window(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(QQmlProperty::read(menu, QStringLiteral("menuOpen")).toBool());

    // The sheet open over the dimmed page.
    QObject* sheet = scene.root()->findChild<QObject*>(QStringLiteral("sheet"));
    ASSERT_NE(sheet, nullptr);
    QMetaObject::invokeMethod(sheet, "open");
    QTest::qWait(50);
    settle();
    const QString sheetOpen = capture(scene.window(), folder, QStringLiteral("components-gallery-sheet"), appearance);
    EXPECT_TRUE(sheetOpen.contains(QStringLiteral("Move to Trash")));
    EXPECT_FALSE(sheetOpen.contains(kSecret));

    // Nothing that reads the screen sees the secret, nor does the log.
    const QStringList texts = accessibleTexts(scene.window());
    EXPECT_TRUE(texts.contains(QStringLiteral("Access token"))); // the masked field keeps its label
    EXPECT_FALSE(texts.join(QLatin1Char('\n')).contains(kSecret)) << texts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_FALSE(takeQtMessages().join(QLatin1Char('\n')).contains(kSecret));
}

INSTANTIATE_TEST_SUITE_P(Appearances, Gallery, ::testing::Values("light", "dark"));

} // namespace
} // namespace corvane::ui::testing
