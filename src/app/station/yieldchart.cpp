#include "app/station/yieldchart.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QStackedBarSeries>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

YieldChart::YieldChart(QWidget* parent) : QWidget(parent) {
    m_chart = new QChart;
    m_chart->setTitle(QStringLiteral("Микросхемы за 15 минут"));
    m_chart->legend()->setAlignment(Qt::AlignBottom);
    m_chart->setMargins(QMargins(4, 4, 4, 4));
    view = new QChartView(m_chart, this);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumHeight(200);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    show({});
}

void YieldChart::show(const std::vector<StationTally::Quarter>& quarters) {
    m_chart->removeAllSeries();
    for (QAbstractAxis* axis : m_chart->axes()) {
        m_chart->removeAxis(axis);
        delete axis;
    }
    auto* passed = new QBarSet(QStringLiteral("Годные"));
    passed->setColor(QColor(0x2e, 0x9d, 0x3e));
    auto* failed = new QBarSet(QStringLiteral("Брак"));
    failed->setColor(QColor(0xc6, 0x28, 0x28));
    QStringList times;
    int highest = 0;
    for (const StationTally::Quarter& quarter : quarters) {
        *passed << quarter.units.passed;
        *failed << quarter.units.failed;
        highest = std::max(highest, quarter.units.total());
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(quarter.start.time_since_epoch());
        times << QDateTime::fromMSecsSinceEpoch(ms.count()).toString(QStringLiteral("HH:mm"));
    }
    auto* series = new QStackedBarSeries;
    series->append(passed);
    series->append(failed);
    series->setBarWidth(0.8);
    m_chart->addSeries(series);
    auto* x = new QBarCategoryAxis;
    x->append(times.isEmpty() ? QStringList{QString()} : times);
    auto* y = new QValueAxis;
    y->setLabelFormat(QStringLiteral("%d"));
    y->setRange(0, std::max(4, highest + highest / 5 + 1));
    y->setTickType(QValueAxis::TicksDynamic);
    y->setTickAnchor(0);
    y->setTickInterval(std::max(1, (highest + 4) / 5));
    m_chart->addAxis(x, Qt::AlignBottom);
    m_chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
}
