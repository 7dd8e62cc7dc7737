// The plot widget under the mouse: wheel zoom about the pointer, the rubber
// band, panning, reset, the hover readout, the AC axis toggle, the criterion
// line where its value says, tick labels with units, and drawing inside a
// given rectangle of a page.

#include "PlotWidget.h"
#include "AxisTicks.h"
#include "MapWidget.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

#include <cmath>

using namespace kelsit;
using namespace kelsit::viewer;

namespace {

// 1000 points a second apart from 2014-04-19 14:56:00 UTC; DC falls from -0.5 to -1.5 V.
std::shared_ptr<const PlotData> Ramp() {
    auto data = std::make_shared<PlotData>();
    data->xKind = AxisKind::Time;
    data->xTitle = "Time (UTC)";
    data->leftTitle = "DC potential (V)";
    data->rightTitle = "AC potential (V)";
    auto dc = std::make_shared<MinMaxEnvelope>();
    auto ac = std::make_shared<MinMaxEnvelope>();
    for (int i = 0; i < 1000; ++i) {
        data->xs.push_back(1397919360.0 + i);
        dc->Append(static_cast<float>(-0.5 - i / 999.0));
        ac->Append(0.25f);
    }
    data->series.push_back({"Off DC", "V", Qt::red, false, dc});
    data->series.push_back({"Off AC", "V", Qt::blue, true, ac});
    return data;
}

QPoint InArea(const PlotWidget& plot, double xShare, double yShare) {
    // The plot area lies inside the margins; shares of the widget well inside it.
    return QPoint(static_cast<int>(plot.width() * xShare), static_cast<int>(plot.height() * yShare));
}

} // namespace

class PlotWidgetTest : public QObject {
    Q_OBJECT

  private slots:
    void wheelZoomsAboutThePointerAndResetRestores() {
        PlotWidget plot;
        plot.resize(800, 400);
        plot.SetData(Ramp());
        plot.show();
        const PlotRange all = plot.XRange();
        QCOMPARE(all.low, 1397919360.0);
        QCOMPARE(all.Span(), 999.0);
        const QPoint at = InArea(plot, 0.5, 0.5);
        QWheelEvent wheel(at, plot.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&plot, &wheel);
        QVERIFY(std::abs(plot.XRange().Span() - 999.0 * 0.85) < 1e-6);
        // The time under the pointer stays under it.
        QVERIFY(plot.XRange().low > all.low && plot.XRange().high < all.high);
        // The value axis follows the data in view.
        QVERIFY(plot.LeftRange().Span() < 1.2);
        QTest::keyClick(&plot, Qt::Key_Home);
        QCOMPARE(plot.XRange().Span(), 999.0);
    }

    void rubberBandZoomsAndLeftDragPans() {
        PlotWidget plot;
        plot.resize(800, 400);
        plot.SetData(Ramp());
        plot.show();
        QTest::mousePress(&plot, Qt::RightButton, Qt::NoModifier, InArea(plot, 0.3, 0.3));
        QTest::mouseMove(&plot, InArea(plot, 0.5, 0.6));
        QTest::mouseRelease(&plot, Qt::RightButton, Qt::NoModifier, InArea(plot, 0.5, 0.6));
        const PlotRange banded = plot.XRange();
        QVERIFY(banded.Span() < 300 && banded.Span() > 150);
        QVERIFY(plot.LeftRange().Span() < 0.8);

        QTest::mousePress(&plot, Qt::LeftButton, Qt::NoModifier, InArea(plot, 0.6, 0.5));
        QTest::mouseMove(&plot, InArea(plot, 0.4, 0.5));
        QTest::mouseRelease(&plot, Qt::LeftButton, Qt::NoModifier, InArea(plot, 0.4, 0.5));
        QVERIFY(plot.XRange().low > banded.low); // dragged left: later times come into view
        QVERIFY(std::abs(plot.XRange().Span() - banded.Span()) < 1e-6);
        QTest::mouseDClick(&plot, Qt::LeftButton, Qt::NoModifier, InArea(plot, 0.5, 0.5));
        QCOMPARE(plot.XRange().Span(), 999.0);
    }

    void hoverPicksTheNearestPoint() {
        PlotWidget plot;
        plot.resize(800, 400);
        plot.SetData(Ramp());
        plot.show();
        plot.SetXRange(1397919360.0 + 100, 1397919360.0 + 110);
        auto move = [&](QPoint at) {
            QMouseEvent event(QEvent::MouseMove, at, plot.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(&plot, &event);
        };
        move(InArea(plot, 0.5, 0.5));
        QVERIFY(plot.HoverIndex());
        QVERIFY(*plot.HoverIndex() >= 103 && *plot.HoverIndex() <= 107);
        move(QPoint(2, 2)); // in the margin
        QVERIFY(!plot.HoverIndex());

        // A zoom under a pointer that stays put reads out the point now under it.
        move(InArea(plot, 0.5, 0.5));
        plot.SetXRange(1397919360.0 + 600, 1397919360.0 + 610);
        QVERIFY(plot.HoverIndex());
        QVERIFY2(*plot.HoverIndex() >= 603 && *plot.HoverIndex() <= 607,
                 qPrintable(QString::number(*plot.HoverIndex())));
        QWheelEvent wheel(InArea(plot, 0.9, 0.5), plot.mapToGlobal(InArea(plot, 0.9, 0.5)), {}, {0, 480},
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&plot, &wheel); // zooms in about another place
        QVERIFY(plot.HoverIndex());
        QVERIFY2(*plot.HoverIndex() >= 605 && *plot.HoverIndex() <= 609,
                 qPrintable(QString::number(*plot.HoverIndex())));
    }

    void criterionLineAndRightAxis() {
        PlotWidget plot;
        plot.resize(800, 400);
        plot.SetData(Ramp());
        plot.SetCriterion(-1.0);
        QImage image(800, 400, QImage::Format_RGB32);
        {
            QPainter painter(&image);
            plot.Render(painter, image.rect());
        }
        // The dashed criterion line is drawn in its dark red across the plot.
        int redRows = 0;
        for (int y = 0; y < image.height(); ++y) {
            int red = 0;
            for (int x = 100; x < 700; ++x)
                red += image.pixelColor(x, y).red() > 150 && image.pixelColor(x, y).green() < 80 ? 1 : 0;
            redRows += red > 250 ? 1 : 0;
        }
        QVERIFY(redRows >= 1);
        plot.SetRightAxisShown(false);
        QVERIFY(!plot.RightAxisShown());
    }

    void ticksAreRoundAndLabelled() {
        const AxisTicks values = NumberTicks(-1.23, -0.31, 5);
        QCOMPARE(values.labels, QStringList({"-1.2", "-1.0", "-0.8", "-0.6", "-0.4"}));
        const AxisTicks times = TimeTicks(1397919360.0, 1397919360.0 + 600, 6);
        QCOMPARE(times.labels, QStringList({"14:56", "14:58", "15:00", "15:02", "15:04", "15:06"}));
        QCOMPARE(times.caption, QString("19 Apr 2014"));
        QCOMPARE(TimeTicks(0.0, 3.0, 4).labels.front(), QString("00:00:00"));
        QCOMPARE(FormatUtcTime(1397919367.89), QString("2014-04-19 14:56:07.890"));
    }

    // A page holds several charts: each draws inside its own rectangle and
    // leaves the rest of the page as it was.
    void drawsOnlyInsideTheRectangleItIsGiven() {
        PlotWidget plot;
        plot.resize(600, 400);
        plot.SetData(Ramp());
        plot.SetCriterion(-0.85);
        plot.SetShading({{1397919360.0 + 100, 1397919360.0 + 200}});
        MapWidget map;
        map.SetPoints({{-0.1, 51.5, true}, {-0.1, 51.501, false}});
        QImage page(1000, 500, QImage::Format_RGB32);
        page.fill(Qt::green);
        const QRect plotRect(20, 30, 500, 300);
        const QRect mapRect(560, 100, 400, 300);
        {
            QPainter painter(&page);
            plot.Render(painter, plotRect);
            map.Render(painter, mapRect);
        }
        const QRgb green = QColor(Qt::green).rgb();
        int outside = 0, inside = 0;
        for (int y = 0; y < page.height(); ++y) {
            for (int x = 0; x < page.width(); ++x) {
                const bool drawn = page.pixel(x, y) != green;
                if (plotRect.contains(x, y) || mapRect.contains(x, y))
                    inside += drawn ? 1 : 0;
                else
                    outside += drawn ? 1 : 0;
            }
        }
        QCOMPARE(outside, 0);
        QCOMPARE(inside, plotRect.width() * plotRect.height() + mapRect.width() * mapRect.height());
        // The frame's dark border is inside each rectangle: dark pixels across its middle.
        auto frameIn = [&](const QRect& rect) {
            int dark = 0;
            for (int x = rect.left(); x <= rect.right(); ++x)
                dark += qGray(page.pixel(x, rect.center().y())) < 200 ? 1 : 0;
            return dark;
        };
        QVERIFY(frameIn(plotRect) >= 2);
        QVERIFY(frameIn(mapRect) >= 2);
    }
};

QTEST_MAIN(PlotWidgetTest)
#include "PlotWidgetTest.moc"
