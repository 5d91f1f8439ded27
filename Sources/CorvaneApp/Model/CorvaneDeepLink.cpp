/*
 * Turns a link into a module through successive checks, the first failure ending the search; link
 * text is parsed, then takes the same path.
 */
#include "CorvaneApp/Model/CorvaneDeepLink.hpp"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include "CorvaneCore/Foundation/DistributionPolicy.hpp"

namespace corvane::app {

std::optional<CorvaneModule> CorvaneDeepLink::module(const QUrl& url) {
    if (!url.isValid()) return std::nullopt;
    if (url.scheme().toLower() != QStringLiteral("corvane")) return std::nullopt;
    if (url.host(QUrl::FullyDecoded).toLower() != QStringLiteral("module")) return std::nullopt;
    // The leading slash would otherwise yield an empty first piece.
    const auto pieces = url.path(QUrl::FullyDecoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (pieces.isEmpty()) return std::nullopt;
    const QByteArray token = pieces.front().toUtf8();
    // The view borrows the bytes of `token`, which must outlive the parse.
    auto module = parseCorvaneModule(std::string_view(token.constData(), static_cast<std::size_t>(token.size())));
    if (!module || !CorvaneDistributionPolicy::current().navigates(*module)) return std::nullopt;
    return module;
}

std::optional<CorvaneModule> CorvaneDeepLink::module(const QString& text) {
    // Strict parsing leaves malformed text an invalid URL, refused by the first check.
    return module(QUrl(text, QUrl::StrictMode));
}

} // namespace corvane::app
