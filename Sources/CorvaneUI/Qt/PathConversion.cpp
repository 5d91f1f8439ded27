#include "CorvaneUI/Qt/PathConversion.hpp"

namespace corvane::ui {

QPainterPath toPainterPath(const Path& path) {
    QPainterPath result;
    for (const PathElement& e : path) {
        switch (e.kind) {
        case PathElement::Kind::moveTo: result.moveTo(e.end.x, e.end.y); break;
        case PathElement::Kind::lineTo: result.lineTo(e.end.x, e.end.y); break;
        case PathElement::Kind::cubicTo:
            result.cubicTo(e.control1.x, e.control1.y, e.control2.x, e.control2.y, e.end.x, e.end.y);
            break;
        case PathElement::Kind::close: result.closeSubpath(); break;
        }
    }
    return result;
}

QString toSvgPathData(const Path& path) {
    QString data;
    const auto num = [](double v) { return QString::number(v, 'f', 4); };
    for (const PathElement& e : path) {
        switch (e.kind) {
        case PathElement::Kind::moveTo: data += QStringLiteral("M %1 %2 ").arg(num(e.end.x), num(e.end.y)); break;
        case PathElement::Kind::lineTo: data += QStringLiteral("L %1 %2 ").arg(num(e.end.x), num(e.end.y)); break;
        case PathElement::Kind::cubicTo:
            data += QStringLiteral("C %1 %2 %3 %4 %5 %6 ")
                        .arg(num(e.control1.x), num(e.control1.y), num(e.control2.x), num(e.control2.y), num(e.end.x),
                             num(e.end.y));
            break;
        case PathElement::Kind::close: data += QStringLiteral("Z "); break;
        }
    }
    return data.trimmed();
}

} // namespace corvane::ui
