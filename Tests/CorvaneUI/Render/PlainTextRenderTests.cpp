// Names from outside (apps, files, anything read from disk or the network) are shown as they are:
// a name that looks like markup must neither be drawn as markup nor make the screen fetch what the
// markup points at.

#include <QtCore/QBuffer>
#include <QtCore/QElapsedTimer>
#include <QtGui/QImage>
#include <QtQml/QQmlProperty>
#include <QtQuick/QQuickItem>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "LoopbackRequestRecorder.hpp"
#include "RenderSupport.hpp"

namespace corvane::ui::testing {
namespace {

QByteArray onePixelPng() {
    QImage image(1, 1, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Every text item (Text and what derives from it) in the item tree below `item`.
void collectTexts(QQuickItem* item, QList<QQuickItem*>& texts) {
    if (item->inherits("QQuickText")) {
        texts.append(item);
    }
    for (QQuickItem* child : item->childItems()) {
        collectTexts(child, texts);
    }
}

constexpr int kPlainText = 0; // Text.PlainText
constexpr int kImageReady = 1; // Image.Ready

class PlainText : public ::testing::TestWithParam<const char*> {};

TEST_P(PlainText, MarkupInANameIsShownLiterallyAndNeverFetched) {
    LoopbackRequestRecorder server(onePixelPng(), "image/png");
    const QString name = QStringLiteral("<img src=\"%1\">").arg(server.url(QStringLiteral("/x")));
    RenderedScene scene(QStringLiteral("PlainText"), QString::fromLatin1(GetParam()), {{QStringLiteral("name"), name}});
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    scene.grab();

    // Each text the components show from the name: header 2 and its pill, inline title 2, stat 3,
    // pill, three buttons, metric tile 2, number, mosaic 3, sidebar label, row title and badge,
    // empty state title, detail and button.
    QList<QQuickItem*> texts;
    collectTexts(scene.root(), texts);
    int showingName = 0;
    for (QQuickItem* text : texts) {
        if (QQmlProperty::read(text, QStringLiteral("text")).toString() != name) continue;
        ++showingName;
        EXPECT_EQ(QQmlProperty::read(text, QStringLiteral("textFormat")).toInt(), kPlainText)
            << "a text inside " << text->parentItem()->metaObject()->className() << " renders markup";
    }
    EXPECT_EQ(showingName, 24);

    // The server is reachable from the scene: an image the scene is asked for afterwards arrives.
    // Anything the names had made the scene fetch was asked for before it.
    QQuickItem* sentinel = scene.item(QStringLiteral("sentinel"));
    ASSERT_NE(sentinel, nullptr);
    QQmlProperty::write(scene.root(), QStringLiteral("sentinel"), QUrl(server.url(QStringLiteral("/sentinel.png"))));
    QElapsedTimer waited;
    waited.start();
    while (QQmlProperty::read(sentinel, QStringLiteral("status")).toInt() != kImageReady && waited.elapsed() < 20000) {
        QTest::qWait(10);
    }
    ASSERT_EQ(QQmlProperty::read(sentinel, QStringLiteral("status")).toInt(), kImageReady);
    scene.grab(false);
    EXPECT_EQ(server.paths().join(QStringLiteral(", ")).toStdString(), "/sentinel.png");
}

INSTANTIATE_TEST_SUITE_P(Appearances, PlainText, ::testing::Values("light", "dark"));

} // namespace
} // namespace corvane::ui::testing
