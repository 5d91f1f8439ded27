#include "TextFixtures.hpp"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace corvane::ui::testing {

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
    EXPECT_EQ(QJsonDocument::fromJson(file.readAll()).array(), texts)
        << "texts of " << name.toStdString() << " differ from the fixture; they are:\n" << actual.toStdString();
}

} // namespace corvane::ui::testing
