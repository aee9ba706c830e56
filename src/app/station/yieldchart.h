#pragma once
// The shift's units per quarter hour as stacked bars, passed below in
// green and failed above in red, so that a run of failures shows where it
// fell. It paints StationTally::quarters() and nothing else.

#include <QWidget>
#include <vector>

#include "production/stationtally.h"

class QChart;
class QChartView;

class YieldChart : public QWidget {
    Q_OBJECT
public:
    explicit YieldChart(QWidget* parent = nullptr);

    void show(const std::vector<StationTally::Quarter>& quarters);

    QChartView* view = nullptr;

private:
    QChart* m_chart = nullptr;
};
