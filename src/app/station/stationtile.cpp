#include "app/station/stationtile.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

namespace {
// Background and text colour of the state label.
struct StateLook {
    const char* background;
    const char* text;
};

StateLook lookOf(TileState state) {
    switch (state) {
        case TileState::kReady: return {"#e0e0e0", "#202020"};
        case TileState::kWorking: return {"#2f6fc0", "#ffffff"};
        case TileState::kPassed: return {"#2e9d3e", "#ffffff"};
        case TileState::kFailed: return {"#c62828", "#ffffff"};
        case TileState::kNoLink: return {"#6d4c41", "#ffffff"};
    }
    return {"#e0e0e0", "#202020"};
}
}  // namespace

QString tileStateText(TileState state) {
    switch (state) {
        case TileState::kReady: return QStringLiteral("Готов");
        case TileState::kWorking: return QStringLiteral("Работа");
        case TileState::kPassed: return QStringLiteral("Годен");
        case TileState::kFailed: return QStringLiteral("Брак");
        case TileState::kNoLink: return QStringLiteral("Нет связи");
    }
    return {};
}

StationTile::StationTile(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::StyledPanel);
    setMinimumWidth(230);
    portLabel = new QLabel(this);
    QFont bold = portLabel->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    portLabel->setFont(bold);
    deviceLabel = new QLabel(this);
    deviceLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    onBox = new QCheckBox(QStringLiteral("Вкл."), this);
    stateLabel = new QLabel(this);
    stateLabel->setAlignment(Qt::AlignCenter);
    QFont stateFont = stateLabel->font();
    stateFont.setBold(true);
    stateFont.setPointSizeF(stateFont.pointSizeF() * 1.6);
    stateLabel->setFont(stateFont);
    stateLabel->setMinimumHeight(42);
    stateLabel->setAutoFillBackground(true);
    gauge = new QProgressBar(this);
    gauge->setRange(0, 100);
    stepLabel = new QLabel(this);
    stepLabel->setStyleSheet(QStringLiteral("color: #505050;"));
    stepLabel->setMinimumWidth(1);
    serialLabel = new QLabel(this);
    timeLabel = new QLabel(this);
    timeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    yieldLabel = new QLabel(this);
    redLabel = new QLabel(this);
    redLabel->setWordWrap(true);
    redLabel->setStyleSheet(QStringLiteral("color: #c62828;"));
    redLabel->setMinimumHeight(redLabel->fontMetrics().lineSpacing() * 2);
    redLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    rerunButton = new QPushButton(QStringLiteral("Повторить"), this);

    auto* layout = new QGridLayout(this);
    layout->addWidget(portLabel, 0, 0);
    layout->addWidget(onBox, 0, 1, Qt::AlignRight);
    layout->addWidget(deviceLabel, 1, 0, 1, 2);
    layout->addWidget(stateLabel, 2, 0, 1, 2);
    layout->addWidget(gauge, 3, 0, 1, 2);
    layout->addWidget(stepLabel, 4, 0, 1, 2);
    layout->addWidget(serialLabel, 5, 0);
    layout->addWidget(timeLabel, 5, 1);
    layout->addWidget(yieldLabel, 6, 0, 1, 2);
    layout->addWidget(redLabel, 7, 0, 1, 2);
    layout->addWidget(rerunButton, 8, 0, 1, 2);
    layout->setRowStretch(7, 1);

    connect(onBox, &QCheckBox::toggled, this, &StationTile::switched);
    connect(rerunButton, &QPushButton::clicked, this, &StationTile::rerunWanted);
}

void StationTile::show(const TileView& view, bool on, bool working, const UnitCount& units) {
    portLabel->setText(view.port);
    deviceLabel->setText(view.device);
    onBox->blockSignals(true);
    onBox->setChecked(on);
    onBox->blockSignals(false);
    onBox->setEnabled(!working);
    const TileState state = on || working ? view.state : TileState::kReady;
    stateLabel->setText(on || working ? tileStateText(state) : QStringLiteral("Выключен"));
    const StateLook look = on || working ? lookOf(state) : StateLook{"#f5f5f5", "#909090"};
    stateLabel->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 4px;")
                                  .arg(QLatin1String(look.background), QLatin1String(look.text)));
    gauge->setValue(view.percent);
    gauge->setEnabled(on || working);
    // Elided to the tile's width: the whole line is in the tool tip.
    stepLabel->setText(stepLabel->fontMetrics().elidedText(view.step, Qt::ElideRight, std::max(40, stepLabel->width())));
    stepLabel->setToolTip(view.step);
    serialLabel->setText(view.serial ? QStringLiteral("№ %1").arg(*view.serial) : QStringLiteral("№ —"));
    timeLabel->setText(view.seconds > 0 ? QStringLiteral("%1 с").arg(view.seconds, 0, 'f', 1) : QString());
    yieldLabel->setText(units.total() == 0 ? QStringLiteral("Выход: —")
                                           : QStringLiteral("Выход: %1 % (%2 из %3)")
                                                 .arg(qRound(units.yield() * 100))
                                                 .arg(units.passed)
                                                 .arg(units.total()));
    redLabel->setText(view.redLine);
    redLabel->setToolTip(view.redLine);
    rerunButton->setEnabled(on && !working && (view.state == TileState::kFailed || view.state == TileState::kNoLink));
}
