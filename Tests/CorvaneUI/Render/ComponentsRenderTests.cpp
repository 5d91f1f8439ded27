#include <QtQml/QQmlProperty>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "CorvaneUI/Qt/Theme.hpp"
#include "RenderSupport.hpp"

namespace corvane::ui::testing {
namespace {

QVariant read(QQuickItem* item, const char* property) {
    return item ? QQmlProperty::read(item, QString::fromLatin1(property)) : QVariant();
}

QString accessibleDescription(QQuickItem* item) {
    QObject* attached = item ? qmlAttachedPropertiesObject<QQuickItem>(item, false) : nullptr;
    Q_UNUSED(attached);
    return QQmlProperty::read(item, QStringLiteral("Accessible.description"), qmlContext(item)).toString();
}

int visibleChildrenNamed(QQuickItem* item, const QString& name) {
    int count = 0;
    if (item->objectName() == name && item->isVisible()) ++count;
    for (QQuickItem* child : item->childItems()) count += visibleChildrenNamed(child, name);
    return count;
}

QPoint centerPoint(const RenderedScene& scene, QQuickItem* item) { return scene.centerOf(item).toPoint(); }

class Components : public ::testing::TestWithParam<const char*> {};

TEST_P(Components, RendersAndComputesWhatTheyShow) {
    RenderedScene scene(QStringLiteral("Components"), QString::fromLatin1(GetParam()));
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    scene.grab();

    // Size bar: 3 and 1 in 200 give 150 and 50; spoken shares; empty and seven-segment bars.
    const QVariantList widths = read(scene.item("treemapTwo"), "segmentWidths").toList();
    ASSERT_EQ(widths.size(), 2);
    EXPECT_DOUBLE_EQ(widths[0].toDouble(), 150);
    EXPECT_DOUBLE_EQ(widths[1].toDouble(), 50);
    EXPECT_EQ(read(scene.item("treemapTwo"), "accessibilityValue").toString(), "a 75 percent, b 25 percent");
    EXPECT_EQ(read(scene.item("treemapEmpty"), "accessibilityValue").toString(), "No segments");
    const QString seven = read(scene.item("treemapSeven"), "accessibilityValue").toString();
    EXPECT_TRUE(seven.contains("Caches 13 percent")) << seven.toStdString();
    EXPECT_FALSE(seven.contains("Other")) << seven.toStdString();

    // Sidebar rows and module tiles.
    EXPECT_EQ(read(scene.item("rowSelected"), "accessibilityValue").toString(), "Selected, 12 results");
    EXPECT_EQ(read(scene.item("rowPlain"), "accessibilityValue").toString(), "Not selected");
    EXPECT_EQ(read(scene.item("rowBadge"), "accessibilityValue").toString(), "Not selected, 3 results");
    const QVariantMap tile20 = read(scene.item("tile20"), "metrics").toMap();
    EXPECT_DOUBLE_EQ(tile20.value("cornerRadius").toDouble(), 7);
    EXPECT_DOUBLE_EQ(tile20.value("symbolPointSize").toDouble(), 8.8);
    EXPECT_DOUBLE_EQ(read(scene.item("tile50"), "metrics").toMap().value("cornerRadius").toDouble(), 14);
    EXPECT_EQ(read(scene.item("tile50"), "symbol").toString(), "bolt.circle"); // the surface symbol, not the sidebar's

    // Stats: dividers only between items; a stat without detail reads its value alone.
    EXPECT_EQ(visibleChildrenNamed(scene.item("statStrip"), QStringLiteral("statDivider")), 3);
    EXPECT_EQ(read(scene.item("statNoDetail"), "accessibleValue").toString(), "1.2 GB");
    EXPECT_EQ(read(scene.item("statLong"), "accessibleValue").toString(), "123,456,789 bytes, in 4 folders");

    // Empty state: the button only with both a title and an action.
    EXPECT_TRUE(scene.item("emptyWithAction")->findChild<QQuickItem*>("emptyAction")->isVisible());
    EXPECT_FALSE(scene.item("emptyNoAction")->findChild<QQuickItem*>("emptyAction")->isVisible());

    // Buttons: a disabled button is dimmed as a whole.
    EXPECT_DOUBLE_EQ(scene.item("primaryDisabled")->opacity(), 0.45);
    EXPECT_DOUBLE_EQ(scene.item("primaryBrand")->opacity(), 1);
    Q_UNUSED(accessibleDescription);
}

TEST_P(Components, HoverAndPressChangeOnlyWhatTheyShould) {
    RenderedScene scene(QStringLiteral("Components"), QString::fromLatin1(GetParam()));
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    QQuickItem* interactive = scene.item("interactiveCard");
    QQuickItem* fixed = scene.item("staticCard");
    EXPECT_DOUBLE_EQ(read(interactive, "glow").toDouble(), 0.15);
    EXPECT_DOUBLE_EQ(read(interactive, "lift").toDouble(), 0);

    // Reduced motion is on for the render test, so hover changes apply at once.
    QTest::mouseMove(scene.window(), centerPoint(scene, fixed));
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(read(fixed, "glow").toDouble(), 0.15);
    EXPECT_DOUBLE_EQ(read(fixed, "lift").toDouble(), 0);

    QTest::mouseMove(scene.window(), centerPoint(scene, interactive));
    QCoreApplication::processEvents();
    EXPECT_TRUE(read(interactive, "hovering").toBool());
    EXPECT_DOUBLE_EQ(read(interactive, "glow").toDouble(), 0.22);
    EXPECT_DOUBLE_EQ(read(interactive, "lift").toDouble(), 2);
    EXPECT_DOUBLE_EQ(read(interactive, "shadowStrength").toDouble(), 1);
    scene.grab(true, QStringLiteral("hover"));

    // A pressed ghost button takes the hover fill; the quiet one shows a fill only while pressed.
    QQuickItem* ghost = scene.item("ghost");
    QTest::mousePress(scene.window(), Qt::LeftButton, Qt::NoModifier, centerPoint(scene, ghost));
    QCoreApplication::processEvents();
    EXPECT_TRUE(read(ghost, "down").toBool());
    EXPECT_EQ(read(ghost, "fill").toMap().value("name").toString(), "controlHover");
    scene.grab(true, QStringLiteral("hover-pressed"));
    QTest::mouseRelease(scene.window(), Qt::LeftButton, Qt::NoModifier, centerPoint(scene, ghost));

    QQuickItem* quiet = scene.item("quiet");
    EXPECT_FALSE(read(quiet, "fill").isValid() && !read(quiet, "fill").isNull());
    QTest::mousePress(scene.window(), Qt::LeftButton, Qt::NoModifier, centerPoint(scene, quiet));
    QCoreApplication::processEvents();
    EXPECT_EQ(read(quiet, "fill").toMap().value("name").toString(), "controlHover");
    QTest::mouseRelease(scene.window(), Qt::LeftButton, Qt::NoModifier, centerPoint(scene, quiet));

    QTest::mouseMove(scene.window(), QPoint(2, 2));
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(read(interactive, "glow").toDouble(), 0.15);
    EXPECT_DOUBLE_EQ(read(interactive, "lift").toDouble(), 0);
}

INSTANTIATE_TEST_SUITE_P(Appearances, Components, ::testing::Values("light", "dark"));

class Motion : public ::testing::TestWithParam<const char*> {};

TEST_P(Motion, StandsStillUnderReducedMotion) {
    ASSERT_TRUE(Theme::instance()->reduceMotion()); // the test runs with the reduce-motion override
    RenderedScene scene(QStringLiteral("Motion"), QString::fromLatin1(GetParam()));
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    scene.grab();

    // Busy bars stand at their raised heights: 14.96 for bar 0, 10.28 for bar 1, 16 for bar 2.
    QQuickItem* glide = scene.item("glide");
    std::vector<double> heights;
    for (QQuickItem* child : glide->childItems()) {
        if (child->objectName() == "glideBar") heights.push_back(child->height());
    }
    ASSERT_EQ(heights.size(), 7u);
    EXPECT_NEAR(heights[0], 14.96, 1e-9);
    EXPECT_NEAR(heights[1], 10.28, 1e-9);
    EXPECT_NEAR(heights[2], 16, 1e-9);
    EXPECT_NEAR(heights[6], 14.96, 1e-9);
    EXPECT_EQ(visibleChildrenNamed(scene.item("glideEmpty"), QStringLiteral("glideBar")), 0);

    // Rings: an empty gauge keeps its 2 % arc, an overfull one is a full turn.
    EXPECT_DOUBLE_EQ(read(scene.item("ring0"), "shownEnd").toDouble(), 0.02);
    EXPECT_DOUBLE_EQ(read(scene.item("ringFull"), "shownEnd").toDouble(), 1);
    EXPECT_DOUBLE_EQ(read(scene.item("ring72"), "shownEnd").toDouble(), 0.72);

    // The aura's glows are 1.15 and 1.35 times the hero's width (520), at rest.
    QQuickItem* aura = scene.item("aura");
    std::vector<double> diameters;
    for (QQuickItem* child : aura->childItems()) {
        if (child->objectName() == "auraGlow") diameters.push_back(child->width());
    }
    ASSERT_EQ(diameters.size(), 2u);
    EXPECT_NEAR(diameters[0], 598, 1e-9);
    EXPECT_NEAR(diameters[1], 702, 1e-9);
    EXPECT_DOUBLE_EQ(read(aura, "drift").toDouble(), 0);

    // The pulse dot shows only its dot; the number shows its value.
    QQuickItem* halo = scene.item("pulse")->findChild<QQuickItem*>("halo");
    ASSERT_NE(halo, nullptr);
    EXPECT_DOUBLE_EQ(halo->scale(), 0.7);
    EXPECT_EQ(read(scene.item("number"), "text").toString(), "82");
    QQmlProperty::write(scene.item("number"), QStringLiteral("value"), 7.6);
    EXPECT_EQ(read(scene.item("number"), "text").toString(), "8"); // replaced at once
}

// With motion on, a ring eases to a new value, and one that follows a running figure draws it at
// once: a scan's ring once trailed the percentage printed inside it by a third of a turn.
TEST(MotionOn, AFollowingRingDrawsEachValueAtOnce) {
    Theme::instance()->setReduceMotion(false);
    {
        RenderedScene scene(QStringLiteral("Motion"), QStringLiteral("light"));
        ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
        scene.grab();
        QQmlProperty::write(scene.item("ringFollowing"), QStringLiteral("progress"), 0.34);
        QQmlProperty::write(scene.item("ring72"), QStringLiteral("progress"), 0.34);
        EXPECT_DOUBLE_EQ(read(scene.item("ringFollowing"), "shownEnd").toDouble(), 0.34);
        EXPECT_DOUBLE_EQ(read(scene.item("ring72"), "shownEnd").toDouble(), 0.72) << "eases from where it was";
    }
    Theme::instance()->setReduceMotion(true);
}

INSTANTIATE_TEST_SUITE_P(Appearances, Motion, ::testing::Values("light", "dark"));

} // namespace
} // namespace corvane::ui::testing
