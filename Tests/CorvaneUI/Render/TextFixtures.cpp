/*
 * Reads the texts that an item tree shows, to find those that run into each other or to compare
 * them with a stored JSON fixture. The collecting walks go depth first, an item before its
 * children, and leave out a hidden item with everything below it. They recognise texts by class
 * name and read them through properties, so no private Qt header is needed. The overlap and text
 * searches return lists, while expectTextFixture reports straight to the running test.
 */
#include "TextFixtures.hpp"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QList>
#include <QtCore/QRectF>
#include <QtQuick/QQuickItem>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace corvane::ui::testing {
namespace {

void appendVisibleTexts(QQuickItem* item, TextItems items, QStringList& texts) {
    if (!item->isVisible()) return;
    if (item->inherits("QQuickText") || (items == TextItems::textAndTextEdits && item->inherits("QQuickTextEdit"))) {
        const QString text = item->property("text").toString();
        if (!text.isEmpty()) texts.append(text);
    }
    for (QQuickItem* child : item->childItems()) appendVisibleTexts(child, items, texts);
}

struct DrawnText {
    QString text;
    QRectF box;
};

// The box of a text's laid-out lines in scene coordinates.
QRectF drawnBox(QQuickItem* item) {
    // The item can be larger or smaller than its text, so the box is placed by alignment. In an
    // item 100 wide, a text 40 wide starts at 60 when right-aligned and at 30 when centred; one
    // 140 wide starts at -20 when centred, so what spills out counts too.
    const qreal width = item->property("contentWidth").toReal();
    const qreal height = item->property("contentHeight").toReal();
    // The effective value takes mirrored layouts into account, where the declared alignment does
    // not.
    const int horizontal = item->property("effectiveHorizontalAlignment").toInt();
    const int vertical = item->property("verticalAlignment").toInt();
    qreal x = 0;
    if (horizontal & Qt::AlignRight) x = item->width() - width;
    if (horizontal & Qt::AlignHCenter) x = (item->width() - width) / 2;
    qreal y = 0;
    if (vertical & Qt::AlignBottom) y = item->height() - height;
    if (vertical & Qt::AlignVCenter) y = (item->height() - height) / 2;
    return item->mapRectToScene(QRectF(x, y, width, height));
}

void appendDrawnTexts(QQuickItem* item, const QStringList& rules, QList<DrawnText>& texts) {
    // Opacity does not change isVisible(), so it is tested separately; a fully transparent parent
    // hides its children as well.
    if (!item->isVisible() || item->opacity() <= 0) return;
    if (item->inherits("QQuickText")) {
        const QString text = item->property("text").toString();
        if (!text.isEmpty()) texts.append({text, drawnBox(item)});
    } else if (rules.contains(item->objectName())) {
        texts.append({item->objectName(), item->mapRectToScene(QRectF(0, 0, item->width(), item->height()))});
    }
    for (QQuickItem* child : item->childItems()) appendDrawnTexts(child, rules, texts);
}

} // namespace

QStringList overlappingTexts(QQuickItem* root, const QStringList& rules) {
    QList<DrawnText> texts;
    appendDrawnTexts(root, rules, texts);
    QStringList overlaps;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // Starting after i compares each pair once. Boxes that share 10 by 0.4 points pass, while
        // 10 by 3 is reported.
        for (qsizetype j = i + 1; j < texts.size(); ++j) {
            const QRectF shared = texts[i].box.intersected(texts[j].box);
            // Half a point of anti-aliased edge is no collision.
            if (shared.width() > 0.5 && shared.height() > 0.5) {
                overlaps.append(QStringLiteral("\"%1\" crosses \"%2\"").arg(texts[i].text, texts[j].text));
            }
        }
    }
    return overlaps;
}

QStringList visibleTextItemTexts(QQuickItem* root, TextItems items) {
    QStringList texts;
    appendVisibleTexts(root, items, texts);
    return texts;
}

QQuickItem* findVisibleItem(QQuickItem* root, const QString& name) {
    // An item below a hidden parent is itself not visible, so it cannot match, and a hidden item
    // does not keep a visible one of the same name from being found.
    if (root->objectName() == name && root->isVisible()) return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = findVisibleItem(child, name)) return found;
    }
    return nullptr;
}

void expectTextFixture(const char* folderVariable, const char* updateVariable, const QString& name,
                       const QJsonArray& texts) {
    const char* folder = std::getenv(folderVariable);
    // A failed ASSERT leaves only this function; the calling test runs on, already marked as
    // failed.
    ASSERT_TRUE(folder && *folder) << folderVariable << " is not set";
    const QString path = QDir(QString::fromLocal8Bit(folder)).filePath(name + QStringLiteral(".json"));
    const QByteArray actual = QJsonDocument(texts).toJson(QJsonDocument::Indented);
    const char* update = std::getenv(updateVariable);
    // Only the exact value "1" rewrites the fixture, and nothing is compared in that run.
    if (update && std::string(update) == "1") {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(actual);
        return;
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "no fixture " << path.toStdString() << " (" << updateVariable
                                                << "=1 writes it)";
    const QByteArray expected = file.readAll();
    // Compares parsed values, so the file's whitespace does not matter but the order of the texts
    // and any repeats do.
    EXPECT_EQ(QJsonDocument::fromJson(expected).array(), texts)
        << "texts of " << name.toStdString() << " differ from the fixture; they are:\n"
        << actual.toStdString();
}

} // namespace corvane::ui::testing
