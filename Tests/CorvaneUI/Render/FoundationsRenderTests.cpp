/*
 * Renders the Foundations scene once per appearance and compares what the loaded items report, and
 * a few pixels of the grabbed picture, with the theme's own colours and with fixed numbers. Each
 * scene test loads its own scene and stops at once if that fails, since later steps read its
 * items. Expected colours come from the shared Theme, so they are looked up after the scene is up.
 * Qt warnings pile up in one process-wide store that is emptied by reading, which makes the order
 * of the symbol checks matter. The two tests at the end need no scene.
 */
#include <QtCore/QDir>
#include <QtGui/QFontInfo>
#include <QtQml/QQmlProperty>

#include <gtest/gtest.h>

#include <cstdlib>

#include "CorvaneUI/Qt/BrandStatusImage.hpp"
#include "CorvaneUI/Qt/SymbolIcon.hpp"
#include "CorvaneUI/Qt/Theme.hpp"
#include "QmlWarnings.hpp"
#include "RenderSupport.hpp"

// Declared outside the namespaces on purpose: inside the unnamed one it would name a different
// variable and not link.
extern int corvaneRegisteredFontFiles;

namespace corvane::ui::testing {
namespace {

QColor token(const char* group, const char* name) {
    return Theme::instance()->color(QString::fromLatin1(group), QString::fromLatin1(name));
}

// A property that cannot be read also yields 0, so the non-zero checks of the same property are
// what show that it exists.
qreal number(QQuickItem* item, const char* property) { return QQmlProperty::read(item, QString::fromLatin1(property)).toReal(); }

class Foundations : public ::testing::TestWithParam<const char*> {};

TEST_P(Foundations, RendersTokensBrandPanelsAndProgress) {
    RenderedScene scene(QStringLiteral("Foundations"), QString::fromLatin1(GetParam()));
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    const QImage image = scene.grab();
    ASSERT_FALSE(image.isNull());

    // Progress fill widths: empty at 0, the 4-point minimum at 0.5 %, half at 50 %, clamped full.
    EXPECT_EQ(number(scene.item("progress0"), "fillWidth"), 0);
    // Half a percent of a 96-point track would be 0.48 points, hence the minimum.
    EXPECT_EQ(number(scene.item("progressHalf"), "fillWidth"), 4);
    EXPECT_EQ(number(scene.item("progress50"), "fillWidth"), 48);
    // Unclamped, 150 % of 96 would be 144; the next check pins the track width that makes 96 a
    // full bar.
    EXPECT_EQ(number(scene.item("progress150"), "fillWidth"), 96);
    EXPECT_EQ(number(scene.item("progress150"), "width"), 96);
    EXPECT_EQ(number(scene.item("progressWide"), "fillWidth"), 124);

    // The fill is the brand colour of the appearance; the track beyond it the track over the canvas.
    QQuickItem* bar = scene.item("progress50");
    const QPointF origin = bar->mapToScene(QPointF(0, 0));
    // x = 24 is the middle of the 48-point fill, clear of both its ends.
    EXPECT_LE(colorDistance(scene.pixel(image, origin + QPointF(24, 2.5)), token("palette", "brand")), 3);

    // A panel is drawn in the panel colour with the sheen over it.
    QQuickItem* panel = scene.item("panelPadded");
    const QPointF inside = panel->mapToScene(QPointF(panel->width() - 6, panel->height() - 6));
    EXPECT_LE(colorDistance(scene.pixel(image, inside), over(token("surface", "sheen"), token("surface", "panel"))), 2);

    EXPECT_EQ(number(scene.item("glyph10"), "width"), 10);
    // The radii fit 0.3 of the size with a floor of 8: size 10 would give 3 and gets 8, size 38
    // gives 11.4.
    EXPECT_EQ(QQmlProperty::read(scene.item("glyph10"), QStringLiteral("metrics")).toMap().value("cornerRadius").toReal(), 8);
    const auto glyph38 = QQmlProperty::read(scene.item("glyph38"), QStringLiteral("metrics")).toMap();
    EXPECT_NEAR(glyph38.value("cornerRadius").toReal(), 11.4, 1e-9);
    EXPECT_NEAR(glyph38.value("shadowRadius").toReal(), 5.32, 1e-9);
    EXPECT_NEAR(glyph38.value("shadowOffsetY").toReal(), 1.9, 1e-9);
    EXPECT_EQ(QQmlProperty::read(scene.item("unknownSymbol"), QStringLiteral("file")).toString(), "circle-dashed");
    // A name without a drawing is reported (once per name and process), so a screen that shows the
    // placeholder fails its render test; nothing else was printed.
    SymbolIcon probe;
    // The appearance is part of the name because a name is reported once per process; with a
    // shared name the second appearance would find no warning.
    probe.setName(QStringLiteral("no.such.symbol.%1").arg(QLatin1String(GetParam())));
    QStringList expected;
    for (const QString& warning : takeQtWarnings()) {
        if (warning.contains(QStringLiteral("no drawing for the symbol \"no.such.symbol"))) {
            expected.append(warning);
        } else {
            // Does not stop the loop, so every stray warning is listed.
            ADD_FAILURE() << warning.toStdString();
        }
    }
    EXPECT_TRUE(expected.contains(QStringLiteral("SymbolIcon: no drawing for the symbol \"no.such.symbol.%1\"; the "
                                                 "placeholder stands in")
                                      .arg(QLatin1String(GetParam()))))
        << expected.join(QStringLiteral("\n")).toStdString();
    // Switching to a drawn symbol in between makes the second setting a real change of name, so
    // silence shows that the report is remembered.
    probe.setName(QStringLiteral("sparkles"));
    probe.setName(QStringLiteral("no.such.symbol.%1").arg(QLatin1String(GetParam())));
    EXPECT_TRUE(takeQtWarnings().isEmpty()) << "reported once";
}

TEST_P(Foundations, TextStylesUseTheProductFamilyAtTheirSizes) {
    RenderedScene scene(QStringLiteral("Foundations"), QString::fromLatin1(GetParam()));
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    struct Case {
        const char* style;
        int pixelSize;
        int weight;
    };
    const Case cases[] = {{"body", 13, QFont::Normal}, {"labelStrong", 12, QFont::Medium},
                          {"display", 26, QFont::DemiBold}, {"monoHero", 54, QFont::Normal}};
    for (const auto& c : cases) {
        QQuickItem* text = scene.item(QStringLiteral("style_%1").arg(QString::fromLatin1(c.style)));
        ASSERT_NE(text, nullptr) << c.style;
        const QFont font = QQmlProperty::read(text, QStringLiteral("font")).value<QFont>();
        // QFontInfo tells which font was really resolved, so a fallback family shows up here;
        // QFont alone would repeat the request. The weight below is checked as requested.
        const QFontInfo info(font);
        EXPECT_EQ(info.family(), "Inter") << c.style;
        EXPECT_EQ(info.pixelSize(), c.pixelSize) << c.style;
        EXPECT_EQ(font.weight(), c.weight) << c.style;
    }
}

INSTANTIATE_TEST_SUITE_P(Appearances, Foundations, ::testing::Values("light", "dark"));

TEST(Fonts, BundledFacesAreRegisteredOnce) {
    EXPECT_EQ(corvaneRegisteredFontFiles, 3); // regular, medium and semibold from the bundle beside the test
}

TEST(BrandStatusImage, SizeStrokeAndDescription) {
    const QImage image = brandStatusItemImage(18, 2.0);
    EXPECT_EQ(image.width(), 26); // 12.6 points at 2x, rounded up
    EXPECT_EQ(image.height(), 36);
    EXPECT_EQ(image.devicePixelRatio(), 2.0);
    EXPECT_EQ(image.text(QStringLiteral("Description")), "Corvane");
    // Filled in the middle of the bolt, transparent in the corners the bolt leaves empty.
    EXPECT_EQ(image.pixelColor(13, 18).alpha(), 255);
    EXPECT_EQ(image.pixelColor(1, 34).alpha(), 0);
    const char* output = std::getenv("CORVANE_RENDER_OUTPUT");
    // An unset and an empty variable both skip the export, which draws a separate image at scale
    // 4.
    if (output && *output) {
        QDir().mkpath(QString::fromLocal8Bit(output));
        brandStatusItemImage(18, 4.0).save(QString::fromLocal8Bit(output) + QStringLiteral("/StatusItem-18.png"));
    }
}

} // namespace
} // namespace corvane::ui::testing
