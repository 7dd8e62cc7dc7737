// One frame of the potentials plot over a six-million-cycle series, offscreen:
// our QPainter plot drawing from the min/max envelope, against Qt Charts fed
// with the same envelope (two points per pixel column) and, once, with every
// point. Zoom levels from the whole series down to a few hundred cycles, and
// a pan step at each.
//
// Run: build/bin/PlotFrameBenchmark [--cycles=N] [--raw-charts] [benchmark options]

#include "PlotWidget.h"
#include "base/MinMaxEnvelope.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QElapsedTimer>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QValueAxis>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>

using namespace kelsit;
using namespace kelsit::viewer;

namespace {

// Both sides of the comparison draw into an image of this size. The width also sets how many pixel
// columns an envelope frame has to fill, so changing it changes the work per frame.
constexpr int kWidth = 1200;
constexpr int kHeight = 600;
std::size_t g_cycles = 6'000'000;
bool g_rawCharts = false;
std::shared_ptr<const PlotData> g_data;

// Builds the data behind g_data: one x per cycle and four envelopes of the same length. The order
// of the series matters to ChartsRawPoints, which takes index 1 and a value axis that fits it.
std::shared_ptr<const PlotData> MakeSeries(std::size_t count) {
    auto data = std::make_shared<PlotData>();
    data->xKind = AxisKind::Time;
    data->xTitle = "Time (UTC)";
    data->leftTitle = "DC potential (V)";
    data->rightTitle = "AC potential (V)";
    data->xs.reserve(count);
    // Holds the same envelopes that go into data->series, so the Append calls below fill the
    // series after they have been added.
    std::vector<std::shared_ptr<MinMaxEnvelope>> envelopes;
    const char* names[] = {"On DC", "Off DC", "On AC", "Off AC"};
    const QColor colours[] = {Qt::blue, QColor(0xe2, 0x70, 0x1a), Qt::cyan, Qt::magenta};
    for (int i = 0; i < 4; ++i) {
        envelopes.push_back(std::make_shared<MinMaxEnvelope>());
        envelopes.back()->Reserve(count);
        // Indices 2 and 3, the AC potentials, go on the right axis, the DC ones on the left.
        data->series.push_back({names[i], "V", colours[i], i >= 2, envelopes.back()});
    }
    // The fixed seed gives the same noise in each run, so frame times of two runs are measured on
    // the same curve.
    std::mt19937 random(1);
    std::normal_distribution<float> noise(0, 0.01f);
    for (std::size_t i = 0; i < count; ++i) {
        data->xs.push_back(1.4e9 + static_cast<double>(i));
        // One swell takes 2π / 1e-5, about 628,000 cycles: the default series shows between nine
        // and ten of them, while a deep zoom sees only noise on an almost level line.
        const float drift = 0.1f * std::sin(static_cast<float>(i) * 1e-5f);
        envelopes[0]->Append(-1.2f + drift + noise(random));
        envelopes[1]->Append(-0.9f + drift + noise(random));
        envelopes[2]->Append(0.2f + noise(random));
        envelopes[3]->Append(0.1f + noise(random));
    }
    return data;
}

// The zoom of a benchmark: the share of the series in view, 1 / 10^range(0).
std::pair<double, double> View(const benchmark::State& state, int step) {
    // front() and back() need a series of at least one cycle.
    const double first = g_data->xs.front(), last = g_data->xs.back();
    const double span = (last - first) / std::pow(10.0, static_cast<double>(state.range(0)));
    // Centres the view, then shifts it by 1% of its width per step, starting over after 50 steps.
    // With 6,000,000 cycles and range(0) = 3 the span is about 6,000, so each step moves about 60
    // cycles. At range(0) = 0 the view begins at the first point and the later steps reach past
    // the last one.
    const double low = first + (last - first - span) / 2 + span * 0.01 * (step % 50);
    return {low, low + span};
}

// Times the widget's own drawing. The widget, its data and the image are set up before the loop
// and stay out of the timing; each pass pays for the new range, the painter and the drawing.
void OwnPlotFrame(benchmark::State& state) {
    PlotWidget plot;
    plot.resize(kWidth, kHeight);
    plot.SetData(g_data);
    plot.SetCriterion(-0.85);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    int step = 0;
    for (auto _ : state) {
        auto [low, high] = View(state, step++);
        plot.SetXRange(low, high); // a pan step, and the value axis refitted
        QPainter painter(&image);
        plot.Render(painter, image.rect());
    }
}

// The chart with its axes and one line per series, reused from frame to frame. The view takes
// ownership of the chart, and the chart of the axes and lines added to it, so nothing is deleted
// here. chart has to stay declared before view, which is constructed from it.
struct ChartsPlot {
    QChart* chart = new QChart;
    QChartView view{chart};
    std::vector<QLineSeries*> series;
    QValueAxis* x = new QValueAxis;
    QValueAxis* y = new QValueAxis;
    QValueAxis* y2 = new QValueAxis;

    // Axes and lines must belong to the chart before attachAxis can join them, hence the order of
    // the calls. Lines are added in the order of g_data->series, so the same index finds a series
    // and its line.
    ChartsPlot() {
        view.resize(kWidth, kHeight);
        view.show(); // lays the chart out, as on screen
        chart->addAxis(x, Qt::AlignBottom);
        chart->addAxis(y, Qt::AlignLeft);
        chart->addAxis(y2, Qt::AlignRight);
        for (std::size_t s = 0; s < g_data->series.size(); ++s) {
            auto* line = new QLineSeries;
            line->setName(g_data->series[s].name);
            // An OpenGL series is drawn on a widget of its own above the chart; without it the
            // lines are painted with the rest of the scene, into the image that Render passes.
            line->setUseOpenGL(false);
            chart->addSeries(line);
            line->attachAxis(x);
            line->attachAxis(g_data->series[s].rightAxis ? y2 : y);
            series.push_back(line);
        }
    }

    void Render(QImage& image) {
        QPainter painter(&image);
        view.render(&painter);
    }
};

// Qt Charts with the envelope: each frame cuts the view into the plot's pixel
// columns and replaces every series' points.
void ChartsEnvelopeFrame(benchmark::State& state) {
    ChartsPlot charts;
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    // Lets the pending show and layout events run before the plot area's width is read.
    QApplication::processEvents();
    state.counters["columns"] = charts.chart->plotArea().width();
    int step = 0;
    for (auto _ : state) {
        auto [low, high] = View(state, step++);
        charts.x->setRange(low, high);
        // Collected anew for each frame, so both value axes fit what is in view, as the other plot
        // refits its own.
        ValueRange left, right;
        // Read again in each frame, because the axis labels of the last one can change the room
        // left for the plot. The max below keeps the request at one column or more, and so the
        // divisor of width above zero.
        const std::size_t columns = static_cast<std::size_t>(charts.chart->plotArea().width());
        for (std::size_t s = 0; s < g_data->series.size(); ++s) {
            const std::vector<ValueRange> ranges = ColumnRanges(g_data->xs, *g_data->series[s].envelope, low,
                                                                high, std::max<std::size_t>(columns, 1));
            QList<QPointF> points;
            points.reserve(static_cast<qsizetype>(2 * ranges.size()));
            // The width of a column in x units. A view from 0 to 1200 cut into 600 columns gives
            // 2, which puts the first column's points at x = 1 and the last one's at 1199.
            const double width = (high - low) / static_cast<double>(ranges.size());
            for (std::size_t c = 0; c < ranges.size(); ++c) {
                // A column without cycles gives no points; the line then runs straight from the
                // column before to the one after.
                if (ranges[c].empty)
                    continue;
                const double x = low + width * (static_cast<double>(c) + 0.5);
                // Two points at one x draw a vertical stroke from the column's lowest to its
                // highest value, so a spike narrower than a pixel stays visible.
                points << QPointF(x, ranges[c].min) << QPointF(x, ranges[c].max);
                (g_data->series[s].rightAxis ? right : left).Include(ranges[c]);
            }
            charts.series[s]->replace(points);
        }
        charts.y->setRange(left.min - 0.05, left.max + 0.05);
        charts.y2->setRange(right.min - 0.05, right.max + 0.05);
        charts.Render(image);
    }
}

// Qt Charts with every point of the series handed over once, then one frame.
void ChartsRawPoints(benchmark::State& state) {
    // The chart is built inside the loop, so the benchmark's own time includes making and
    // destroying it. The one_series_ms counter starts later and covers copying the points, handing
    // them over and drawing.
    for (auto _ : state) {
        ChartsPlot charts;
        QElapsedTimer timer;
        timer.start();
        QList<QPointF> points;
        points.reserve(static_cast<qsizetype>(g_data->xs.size()));
        for (std::size_t i = 0; i < g_data->xs.size(); ++i)
            points << QPointF(g_data->xs[i], g_data->series[1].envelope->Value(i));
        // Only the Off DC line gets points. Its values stay near -0.9 V, give or take the 0.1 V
        // drift and the noise, well within the axis range set below.
        charts.series[1]->replace(points);
        charts.x->setRange(g_data->xs.front(), g_data->xs.back());
        charts.y->setRange(-1.5, 0);
        QImage image(kWidth, kHeight, QImage::Format_RGB32);
        charts.Render(image);
        state.counters["one_series_ms"] = static_cast<double>(timer.elapsed());
    }
}

} // namespace

// The order matters: our own options are taken out before the benchmark library reads the rest,
// the QApplication exists before any widget, and g_data is filled before the benchmarks that read
// it run.
int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--cycles=", 9) == 0)
            g_cycles = std::stoull(argv[i] + 9);
        else if (std::strcmp(argv[i], "--raw-charts") == 0)
            g_rawCharts = true;
        else
            args.push_back(argv[i]);
    }
    // QApplication keeps a reference to count and may remove arguments it knows, so count must
    // outlive it, and Initialize then sees what is left.
    int count = static_cast<int>(args.size());
    QApplication application(count, args.data());
    QElapsedTimer timer;
    timer.start();
    g_data = MakeSeries(g_cycles);
    std::printf("%zu cycles, four series: envelopes built in %lld ms\n", g_cycles,
                static_cast<long long>(timer.elapsed()));

    // Each number is a power of ten for View: with the default series 0 shows all 6,000,000
    // cycles, 1 about 600,000, 3 about 6,000 and 5 about 60.
    for (int zoom : {0, 1, 3, 5}) {
        benchmark::RegisterBenchmark("OwnPlotFrame", OwnPlotFrame)->Arg(zoom)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("ChartsEnvelopeFrame", ChartsEnvelopeFrame)
            ->Arg(zoom)
            ->Unit(benchmark::kMillisecond);
    }
    // Runs only on request and once, since it hands a point per cycle to the chart.
    if (g_rawCharts)
        benchmark::RegisterBenchmark("ChartsRawPoints", ChartsRawPoints)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
