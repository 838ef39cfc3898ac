/*
 * Plots series of dated values with Qt Charts, each as a line and a scatter series that share one
 * pair of axes. A caller adds a series, then fills it by the number it got back; each fill
 * recomputes both axis ranges from the points of all the series. The image, the saved file and the
 * printed page all render the one chart view, so they follow what the widget shows.
 */
#include "chart/LineChart.h"

#include "format/Errors.h"

#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QFileInfo>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QPrinter>
#include <QScatterSeries>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace vesk {

// No pointer here is deleted by hand: the widget owns the view through its layout, the view owns
// the chart, and the chart owns the axes and series added to it. The points are kept beside them
// as dates, to be handed back and measured.
struct LineChart::Impl {
    QChart* chart = nullptr;
    QChartView* view = nullptr;
    QDateTimeAxis* axisX = nullptr;
    QValueAxis* axisY = nullptr;
    struct Series {
        QString title;
        QLineSeries* line;
        QScatterSeries* marks;
        std::vector<ChartPoint> points;
    };
    std::vector<Series> series;
};

LineChart::LineChart(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>())
{
    d->chart = new QChart;
    d->chart->setBackgroundBrush(Qt::white);
    d->chart->legend()->setAlignment(Qt::AlignBottom);
    d->chart->setMargins(QMargins(6, 6, 24, 6));
    d->axisX = new QDateTimeAxis;
    d->axisX->setFormat(u"dd.MM"_qs);
    d->axisY = new QValueAxis;
    d->chart->addAxis(d->axisX, Qt::AlignBottom);
    d->chart->addAxis(d->axisY, Qt::AlignLeft);
    d->view = new QChartView(d->chart);
    d->view->setRenderHint(QPainter::Antialiasing);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(d->view);
}

LineChart::~LineChart() = default;

void LineChart::setTitle(const QString& title) { d->chart->setTitle(title); }
QString LineChart::title() const { return d->chart->title(); }

int LineChart::addSeries(const QString& title, PointShape shape, const QColor& color)
{
    auto* line = new QLineSeries;
    line->setName(title);
    line->setColor(color);
    auto* marks = new QScatterSeries;
    marks->setMarkerShape(shape == PointShape::Circle ? QScatterSeries::MarkerShapeCircle
                                                      : QScatterSeries::MarkerShapeRectangle);
    marks->setMarkerSize(7);
    marks->setColor(color);
    marks->setBorderColor(color);
    // The order matters: Qt attaches an axis only to a series already in the chart, and the legend
    // markers hidden below exist only once the series has been added.
    for (QAbstractSeries* s : {static_cast<QAbstractSeries*>(line), static_cast<QAbstractSeries*>(marks)}) {
        d->chart->addSeries(s);
        s->attachAxis(d->axisX);
        s->attachAxis(d->axisY);
    }
    for (QLegendMarker* m : d->chart->legend()->markers(marks))
        m->setVisible(false); // the legend names the lines only
    d->series.push_back({title, line, marks, {}});
    return int(d->series.size()) - 1;
}

int LineChart::seriesCount() const { return int(d->series.size()); }
QString LineChart::seriesTitle(int series) const { return d->series.at(series).title; }

// Both Qt series get the same list, so the marks sit on the line's corners. Points are joined in
// the order given, not sorted by date. A number that no series has throws std::out_of_range.
void LineChart::setPoints(int series, std::vector<ChartPoint> points)
{
    Impl::Series& s = d->series.at(series);
    QList<QPointF> xy;
    xy.reserve(qsizetype(points.size()));
    for (const ChartPoint& p : points)
        xy.append(QPointF(double(p.x.toMSecsSinceEpoch()), p.y));
    s.line->replace(xy);
    s.marks->replace(xy);
    s.points = std::move(points);
    updateAxes();
}

const std::vector<ChartPoint>& LineChart::points(int series) const { return d->series.at(series).points; }

void LineChart::updateAxes()
{
    bool any = false;
    QDateTime from, to;
    double low = 0, high = 0;
    for (const Impl::Series& s : d->series)
        for (const ChartPoint& p : s.points) {
            if (!any) {
                from = to = p.x;
                low = high = p.y;
                any = true;
            }
            from = qMin(from, p.x);
            to = qMax(to, p.x);
            low = qMin(low, p.y);
            high = qMax(high, p.y);
        }
    // With no points in any series the axes keep their last range.
    if (!any)
        return;
    // A single moment would give an axis of no width, so it is stretched to a day.
    if (from == to)
        to = from.addDays(1);
    // From the 1st to the 5th is 4 days, which gives 5 ticks; from the 1st to the 31st the 31 is
    // cut to 10.
    d->axisX->setRange(from, to);
    // One label a day at most, ten at most.
    d->axisX->setTickCount(int(std::clamp<qint64>(from.daysTo(to) + 1, 2, 10)));
    d->axisX->setFormat(from.date().year() == to.date().year() ? u"dd.MM"_qs : u"dd.MM.yy"_qs);
    // Room below the lowest and above the highest value.
    const double span = high - low > 0 ? high - low : qMax(1.0, std::abs(high));
    // Values from 10 to 30 have a span of 20 and give 9 to 32; a flat line at 5 takes 5 as its
    // span and gives 4.75 to 5.5. The range must be set first, as applyNiceNumbers rounds the one
    // it finds.
    d->axisY->setRange(low - span * 0.05, high + span * 0.1);
    d->axisY->applyNiceNumbers();
}

QImage LineChart::image() const
{
    // At least one pixel, since a painter cannot begin on an empty image.
    QImage out(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    d->view->render(&p, QRectF(out.rect()), d->view->rect());
    return out;
}

void LineChart::saveImage(const QString& path) const
{
    // The case of the extension does not matter, and any other than png is written as BMP.
    const QByteArray format = QFileInfo(path).suffix().toLower() == u"png" ? "PNG" : "BMP";
    if (!image().save(path, format.constData()))
        throw Error(u"Не удалось сохранить график в файл «%1»"_qs.arg(path));
}

void LineChart::print(QPrinter& printer, const QMarginsF& margins) const
{
    QPainter p;
    if (!p.begin(&printer))
        throw Error(u"Не удалось начать печать графика"_qs);
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    // On a page 1000 wide, margins of 0.15 left and 0.05 right give a target that starts at 150
    // and is 800 wide.
    const QRectF target(page.width() * margins.left(), page.height() * margins.top(),
                        page.width() * (1.0 - margins.left() - margins.right()),
                        page.height() * (1.0 - margins.top() - margins.bottom()));
    d->view->render(&p, target, d->view->rect(), Qt::IgnoreAspectRatio);
    p.end();
}

} // namespace vesk
