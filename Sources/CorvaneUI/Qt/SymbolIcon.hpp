#pragma once

// A symbol drawn by its platform name ("sparkles", "chart.pie") in one colour, the way a symbol is
// set in a font: `pointSize` is the size of the surrounding type, `weight` its weight (100...900).
// The item's implicit size is the symbol's square frame; the drawing scales to the item's size.

#include <QtGui/QColor>
#include <QtQml/qqmlregistration.h>
#include <QtQuick/QQuickPaintedItem>

namespace corvane::ui {

class SymbolIcon : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString name READ name WRITE setName NOTIFY symbolChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY symbolChanged)
    Q_PROPERTY(qreal pointSize READ pointSize WRITE setPointSize NOTIFY symbolChanged)
    Q_PROPERTY(int weight READ weight WRITE setWeight NOTIFY symbolChanged)
    Q_PROPERTY(QString file READ file NOTIFY symbolChanged)

public:
    explicit SymbolIcon(QQuickItem* parent = nullptr);

    void paint(QPainter* painter) override;

    QString name() const { return name_; }
    void setName(const QString& name);
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    qreal pointSize() const { return pointSize_; }
    void setPointSize(qreal size);
    int weight() const { return weight_; }
    void setWeight(int weight);
    // The bundled drawing that stands for the name (the fallback glyph for unknown names).
    QString file() const;

signals:
    void symbolChanged();

private:
    void refresh();

    QString name_;
    QColor color_ = Qt::black;
    qreal pointSize_ = 13;
    int weight_ = 400;
};

// The SVG document of a symbol, coloured and with its stroke set for the weight; empty when the
// drawing cannot be read. Exposed for tests and for images outside QML.
QByteArray symbolDocument(const QString& systemName, const QColor& color, int weight);

} // namespace corvane::ui
