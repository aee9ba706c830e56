#pragma once
// The chip's name before the tool bar: a slot of fixed width, so
// that a long name (the firmware record's) neither pushes tool buttons
// behind the bar's overflow arrow nor shifts every button sideways whenever
// the name changes. A name wider than the slot ends in "…"; its tool tip
// and text() keep it whole.

#include <QLabel>

class ChipNameLabel : public QLabel {
    Q_OBJECT
public:
    explicit ChipNameLabel(QWidget* parent = nullptr);

    // The slot's width in pixels.
    void setSlotWidth(int width);
    // True when the name does not fit the slot and is shown cut.
    bool elided() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
};
