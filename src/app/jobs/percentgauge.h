#pragma once
// The job dialog's gauge: a navy bar with the percentage centred on it,
// drawn black over the empty part and white over the bar, so that it reads
// at every position.

#include <QProgressBar>

class PercentGauge : public QProgressBar {
    Q_OBJECT
public:
    explicit PercentGauge(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
