#include "CorvaneUI/Qt/SymbolIcon.hpp"

#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>

#include "CorvaneUI/Geometry/Metrics.hpp"
#include "CorvaneUI/Tokens/SymbolTable.hpp"

namespace corvane::ui {
namespace {

QString fileFor(const QString& systemName) {
    const std::string_view file = symbolFile(systemName.toStdString());
    return QString::fromUtf8(file.data(), static_cast<qsizetype>(file.size()));
}

const QByteArray& rawDocument(const QString& file) {
    static QHash<QString, QByteArray> cache;
    auto it = cache.find(file);
    if (it == cache.end()) {
        QFile source(QStringLiteral(":/qt/qml/Corvane/UI/Resources/Symbols/%1.svg").arg(file));
        it = cache.insert(file, source.open(QIODevice::ReadOnly) ? source.readAll() : QByteArray());
    }
    return it.value();
}

} // namespace

QByteArray symbolDocument(const QString& systemName, const QColor& color, int weight) {
    QByteArray document = rawDocument(fileFor(systemName));
    if (document.isEmpty()) {
        return document;
    }
    // The drawings are strokes on a 24-unit grid at width 2; scale every width for the weight.
    const double factor = symbolStrokeWidth(weight) / 2.0;
    static const QRegularExpression strokeWidth(QStringLiteral("stroke-width=\"([0-9.]+)\""));
    QString text = QString::fromUtf8(document);
    QString scaled;
    qsizetype last = 0;
    for (auto it = strokeWidth.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        scaled += text.mid(last, match.capturedStart() - last);
        scaled += QStringLiteral("stroke-width=\"%1\"").arg(match.captured(1).toDouble() * factor, 0, 'f', 3);
        last = match.capturedEnd();
    }
    scaled += text.mid(last);
    // Opaque colour in the drawing; the alpha is applied as the painter's opacity.
    scaled.replace(QStringLiteral("currentColor"), color.name(QColor::HexRgb));
    return scaled.toUtf8();
}

SymbolIcon::SymbolIcon(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    refresh();
}

void SymbolIcon::setName(const QString& name) {
    if (name_ != name) {
        name_ = name;
        // A name without a drawing would show the placeholder glyph: say so once per name, which
        // fails every render test that shows it.
        static QSet<QString> reported;
        if (!name.isEmpty() && !hasSymbol(name.toStdString()) && !reported.contains(name)) {
            reported.insert(name);
            qWarning("SymbolIcon: no drawing for the symbol \"%s\"; the placeholder stands in", qPrintable(name));
        }
        refresh();
    }
}

void SymbolIcon::setColor(const QColor& color) {
    if (color_ != color) {
        color_ = color;
        refresh();
    }
}

void SymbolIcon::setPointSize(qreal size) {
    if (!qFuzzyCompare(pointSize_, size)) {
        pointSize_ = size;
        refresh();
    }
}

void SymbolIcon::setWeight(int weight) {
    if (weight_ != weight) {
        weight_ = weight;
        refresh();
    }
}

QString SymbolIcon::file() const { return fileFor(name_); }

void SymbolIcon::refresh() {
    const qreal frame = symbolFrameForPointSize(pointSize_);
    setImplicitSize(frame, frame);
    emit symbolChanged();
    update();
}

void SymbolIcon::paint(QPainter* painter) {
    QSvgRenderer renderer(symbolDocument(name_, color_, weight_));
    if (!renderer.isValid()) {
        return;
    }
    const qreal side = std::min(width(), height());
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setOpacity(color_.alphaF());
    renderer.render(painter, QRectF((width() - side) / 2, (height() - side) / 2, side, side));
}

} // namespace corvane::ui
