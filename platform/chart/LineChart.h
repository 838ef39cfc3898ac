#pragma once
// A line chart of a few series over a date axis, the one chart widget of the
// system: each series a line with its points marked (a circle or a
// rectangle), the legend below, a title above. It draws itself into an image
// of its own size on white (saved as .bmp or .png) and onto a printer page,
// stretched into the page less margins given as parts of the page.

#include <QDateTime>
#include <QMarginsF>
#include <QWidget>
#include <memory>
#include <vector>

class QPrinter;

namespace vesk {

struct ChartPoint {
    QDateTime x;
    double y = 0;
    friend bool operator==(const ChartPoint&, const ChartPoint&) = default;
};

enum class PointShape { Circle, Rectangle };

class LineChart : public QWidget {
    Q_OBJECT
public:
    explicit LineChart(QWidget* parent = nullptr);
    ~LineChart() override;

    void setTitle(const QString& title);
    QString title() const;

    // Adds a series; its number is the order of adding, from 0.
    int addSeries(const QString& title, PointShape shape, const QColor& color);
    int seriesCount() const;
    QString seriesTitle(int series) const;
    // Replaces a series' points; the axes take the range of every series.
    void setPoints(int series, std::vector<ChartPoint> points);
    const std::vector<ChartPoint>& points(int series) const;

    // The chart as an image of the widget's size on white.
    QImage image() const;
    // Saves image() in the format of the name's extension (bmp, png);
    // throws vesk::Error naming the file when it cannot be written.
    void saveImage(const QString& path) const;
    // Draws the chart on the printer's page inside the margins (parts of the
    // page: 0.15 is 15 %), stretched to fill them.
    void print(QPrinter& printer, const QMarginsF& margins) const;

private:
    void updateAxes();
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace vesk
