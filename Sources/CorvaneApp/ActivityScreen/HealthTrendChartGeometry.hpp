#pragma once

// The health chart's geometry for QML: given the readings' scores and the size the chart was laid
// out at, `geometry` holds what ActivityPresenter::healthTrendGeometry draws (guides, area, line,
// markers). Rebuilt when the scores or the size change, never on a redraw.

#include <QtCore/QObject>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <vector>

namespace corvane::app {

class HealthTrendChartGeometry : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList scores READ scores WRITE setScores NOTIFY geometryChanged)
    Q_PROPERTY(double chartWidth READ chartWidth WRITE setChartWidth NOTIFY geometryChanged)
    Q_PROPERTY(double chartHeight READ chartHeight WRITE setChartHeight NOTIFY geometryChanged)
    Q_PROPERTY(QVariantMap geometry READ geometry NOTIFY geometryChanged)

public:
    explicit HealthTrendChartGeometry(QObject* parent = nullptr);

    QVariantList scores() const { return scoresVariant_; }
    // Scores that are not whole numbers are left out.
    void setScores(const QVariantList& scores);
    double chartWidth() const { return width_; }
    void setChartWidth(double width);
    double chartHeight() const { return height_; }
    void setChartHeight(double height);
    const QVariantMap& geometry() const { return geometry_; }

signals:
    void geometryChanged();

private:
    void rebuild();

    QVariantList scoresVariant_;
    std::vector<int> scores_;
    double width_ = 0;
    double height_ = 0;
    QVariantMap geometry_;
};

} // namespace corvane::app
