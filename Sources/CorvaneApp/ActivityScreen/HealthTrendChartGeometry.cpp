#include "CorvaneApp/ActivityScreen/HealthTrendChartGeometry.hpp"

#include "CorvaneApp/ActivityScreen/ActivityPresentationVariant.hpp"
#include "CorvaneApp/ActivityScreen/ActivityPresenter.hpp"

namespace corvane::app {

HealthTrendChartGeometry::HealthTrendChartGeometry(QObject* parent) : QObject(parent) { rebuild(); }

void HealthTrendChartGeometry::setScores(const QVariantList& scores) {
    std::vector<int> parsed;
    parsed.reserve(static_cast<std::size_t>(scores.size()));
    for (const auto& score : scores) {
        bool ok = false;
        const int value = score.toInt(&ok);
        if (ok) parsed.push_back(value);
    }
    if (parsed == scores_ && scores == scoresVariant_) return;
    scoresVariant_ = scores;
    scores_ = std::move(parsed);
    rebuild();
}

void HealthTrendChartGeometry::setChartWidth(double width) {
    if (width == width_) return;
    width_ = width;
    rebuild();
}

void HealthTrendChartGeometry::setChartHeight(double height) {
    if (height == height_) return;
    height_ = height;
    rebuild();
}

void HealthTrendChartGeometry::rebuild() {
    geometry_ = healthTrendGeometryVariant(ActivityPresenter::healthTrendGeometry(scores_, width_, height_));
    emit geometryChanged();
}

} // namespace corvane::app
