#include "TextFixtures.hpp"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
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

} // namespace

QStringList visibleTextItemTexts(QQuickItem* root, TextItems items) {
    QStringList texts;
    appendVisibleTexts(root, items, texts);
    return texts;
}

QQuickItem* findVisibleItem(QQuickItem* root, const QString& name) {
    if (root->objectName() == name && root->isVisible()) return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = findVisibleItem(child, name)) return found;
    }
    return nullptr;
}

void expectTextFixture(const char* folderVariable, const char* updateVariable, const QString& name,
                       const QJsonArray& texts) {
    const char* folder = std::getenv(folderVariable);
    ASSERT_TRUE(folder && *folder) << folderVariable << " is not set";
    const QString path = QDir(QString::fromLocal8Bit(folder)).filePath(name + QStringLiteral(".json"));
    const QByteArray actual = QJsonDocument(texts).toJson(QJsonDocument::Indented);
    const char* update = std::getenv(updateVariable);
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
    EXPECT_EQ(QJsonDocument::fromJson(expected).array(), texts)
        << "texts of " << name.toStdString() << " differ from the fixture; they are:\n"
        << actual.toStdString();
}

} // namespace corvane::ui::testing
