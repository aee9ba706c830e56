#include "app/station/stationwindow.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QVBoxLayout>

#include "app/station/stationtile.h"
#include "app/station/yieldchart.h"
#include "qt/qtext.h"
#include "session/chipsession.h"
#include "text/cp1251.h"
#include "text/operatormessages.h"

namespace {
// The ports ports.ini names, in port order (0-based); every port when it
// names none, so that a new machine still shows its programmers.
std::vector<int> configuredPorts(const ComPortMap& map) {
    std::vector<int> ports;
    const QSettings settings(map.iniPath(), QSettings::IniFormat);
    for (int number = 1; number <= ComPortMap::kPortCount; ++number)
        if (settings.contains(QStringLiteral("ports/COM%1").arg(number))) ports.push_back(number - 1);
    if (ports.empty())
        for (int index = 0; index < ComPortMap::kPortCount; ++index) ports.push_back(index);
    return ports;
}

QString percent(const UnitCount& units) {
    return units.total() == 0 ? QStringLiteral("—") : QStringLiteral("%1 %").arg(units.yield() * 100, 0, 'f', 1);
}
}  // namespace

StationWindow::StationWindow(Setup setup, QWidget* parent)
    : QWidget(parent, Qt::Window), m_setup(std::move(setup)), m_store(m_setup.settingsIni) {
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(m_setup.operatorMode ? QStringLiteral("Производство — режим оператора") : QStringLiteral("Производство"));
    m_line = m_setup.clock ? std::make_unique<StationLine>(m_setup.portMap, nullptr, m_setup.clock)
                           : std::make_unique<StationLine>(m_setup.portMap);
    m_ports = configuredPorts(m_setup.portMap);

    const ChipSession& session = *m_setup.session;
    chipLabel = new QLabel(QStringLiteral("Микросхема: <b>%1</b>").arg(toQString(session.chip().ChipName).toHtmlEscaped()), this);
    imageLabel = new QLabel(
        QStringLiteral("Образ: <b>%1</b>")
            .arg(m_setup.imageFile.isEmpty() ? QStringLiteral("—") : QFileInfo(m_setup.imageFile).fileName().toHtmlEscaped()),
        this);
    imageLabel->setToolTip(m_setup.imageFile);
    batchLabel = new QLabel(this);
    startButton = new QPushButton(QStringLiteral("Пуск"), this);
    QFont big = startButton->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.5);
    startButton->setFont(big);
    startButton->setMinimumSize(140, 44);
    stopButton = new QPushButton(QStringLiteral("Стоп"), this);
    stopButton->setMinimumHeight(44);
    noticeLabel = new QLabel(this);
    noticeLabel->setWordWrap(true);
    noticeLabel->setStyleSheet(QStringLiteral("color: #c62828;"));

    auto* header = new QHBoxLayout;
    auto* names = new QVBoxLayout;
    names->addWidget(chipLabel);
    names->addWidget(imageLabel);
    names->addWidget(batchLabel);
    header->addLayout(names, 1);
    header->addWidget(startButton);
    header->addWidget(stopButton);

    auto* grid = new QGridLayout;
    const StationSettings stored = m_store.station();
    const int columns = m_ports.size() <= 4 ? static_cast<int>(m_ports.size()) : 5;
    for (std::size_t i = 0; i < m_ports.size(); ++i) {
        const int port = m_ports[i];
        auto* tile = new StationTile(this);
        tile->setObjectName(QStringLiteral("tileCOM%1").arg(port + 1));
        m_line->setOn(port, stored.ports.contains(QStringLiteral("COM%1").arg(port + 1)));
        connect(tile, &StationTile::switched, this, [this, port](bool on) {
            m_line->setOn(port, on);
            showTile(port);
            storeSwitches();
        });
        const int shown = static_cast<int>(i);
        connect(tile, &StationTile::rerunWanted, this, [this, shown] { rerunTile(shown); });
        grid->addWidget(tile, shown / columns, shown % columns);
        m_tiles.push_back(tile);
    }

    auto* counts = new QGroupBox(QStringLiteral("Счет"), this);
    shiftLabel = new QLabel(counts);
    batchCountLabel = new QLabel(counts);
    portYieldLabel = new QLabel(counts);
    auto* countLayout = new QVBoxLayout(counts);
    countLayout->addWidget(shiftLabel);
    countLayout->addWidget(batchCountLabel);
    countLayout->addSpacing(6);
    countLayout->addWidget(portYieldLabel);
    countLayout->addStretch();
    m_chart = new YieldChart(this);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(counts);
    bottom->addWidget(m_chart, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(noticeLabel);
    layout->addLayout(grid, 3);
    layout->addLayout(bottom, 2);

    // The records are taken for as long as the window is open, so that a
    // counter file or log another program holds is said now, not at Пуск.
    StationRecords records;
    std::string warning;
    if (openStationRecords(m_store.production(), m_setup.jobOptions, session, m_setup.imageFile, records, m_refusal,
                           warning))
        m_line->setRecords(std::move(records));
    noticeLabel->setText(toQMessage(m_refusal.empty() ? warning : m_refusal));
    noticeLabel->setVisible(!noticeLabel->text().isEmpty());
    const ProductionBatch* batch = m_line->records().batch.get();
    batchLabel->setText(QStringLiteral("Партия: <b>%1</b>")
                            .arg(batch ? QString::fromStdString(batch->name()).toHtmlEscaped()
                                       : QStringLiteral("без серийных номеров")));

    connect(startButton, &QPushButton::clicked, this, &StationWindow::startRound);
    connect(stopButton, &QPushButton::clicked, m_line.get(), &StationLine::cancel);
    m_enter = new QShortcut(QKeySequence(Qt::Key_Return), this, this, &StationWindow::startRound);
    m_pad = new QShortcut(QKeySequence(Qt::Key_Enter), this, this, &StationWindow::startRound);
    if (!stored.startKey.isEmpty())
        m_footSwitch = new QShortcut(QKeySequence(stored.startKey), this, this, &StationWindow::startRound);
    connect(m_line.get(), &StationLine::tileChanged, this, &StationWindow::showTile);
    connect(m_line.get(), &StationLine::unitEnded, this, [this] { showCounts(); });
    connect(m_line.get(), &StationLine::idle, this, [this] {
        startButton->setEnabled(true);
        if (!m_line->stopReason().empty()) {
            noticeLabel->setText(QString::fromStdString(m_line->stopReason()));
            noticeLabel->setVisible(true);
        }
    });
    for (int port : m_ports) showTile(port);
    showCounts();
    resize(std::max(760, columns * 250), 680);
}

StationWindow::~StationWindow() = default;

std::vector<JobRequest> StationWindow::program() const {
    return {WithJobOptions(JobRequest{JobKind::kProgramAll, 0, {}}, m_setup.jobOptions)};
}

void StationWindow::startRound() {
    if (!m_refusal.empty()) {
        m_setup.messages->inform(OperatorMessages::Title::kError, m_refusal);
        return;
    }
    if (!m_line->stopReason().empty()) {
        m_setup.messages->inform(OperatorMessages::Title::kError,
                                 std::string("Линия остановлена: "_w) + cp1251::fromUtf8Lossy(m_line->stopReason()));
        return;
    }
    bool allowProtection = false;
    bool allowCalibration = false;
    const std::vector<JobRequest> jobs = program();
    if (!askRoundQuestions(*m_setup.session, jobs, *m_setup.messages, allowProtection, allowCalibration)) return;
    if (m_line->start(*m_setup.session, jobs, allowProtection, allowCalibration) > 0) {
        startButton->setEnabled(false);
        return;
    }
    if (!m_line->busy())
        m_setup.messages->inform(OperatorMessages::Title::kMessage,
                                 "Не включен ни один программатор: включите нужные флажком \"Вкл.\"."_w);
}

void StationWindow::rerunTile(int tile) {
    if (!m_refusal.empty() || !m_line->stopReason().empty()) return;
    bool allowProtection = false;
    bool allowCalibration = false;
    const std::vector<JobRequest> jobs = program();
    if (!askRoundQuestions(*m_setup.session, jobs, *m_setup.messages, allowProtection, allowCalibration)) return;
    m_line->rerun(portOf(tile), *m_setup.session, jobs, allowProtection, allowCalibration);
}

void StationWindow::showTile(int port) {
    for (std::size_t i = 0; i < m_ports.size(); ++i) {
        if (m_ports[i] != port) continue;
        const TileView view = m_line->tile(port);
        m_tiles[i]->show(view, m_line->isOn(port), m_line->working(port), m_line->tally().port(view.port.toStdString()));
    }
}

void StationWindow::showCounts() {
    const UnitCount& shift = m_line->tally().shift();
    shiftLabel->setText(QStringLiteral("Смена: годных %1, брак %2, всего %3, выход %4")
                            .arg(shift.passed)
                            .arg(shift.failed)
                            .arg(shift.total())
                            .arg(percent(shift)));
    QString batchText = QStringLiteral("Партия: —");
    if (const ProductionBatch* batch = m_line->records().batch.get()) {
        std::string error;
        if (const std::optional<BatchTally> tally = batch->tally(error))
            batchText = QStringLiteral("Партия: годных %1, брак %2, всего %3")
                            .arg(tally->passed)
                            .arg(tally->failed)
                            .arg(tally->total());
        else
            batchText = QStringLiteral("Партия: ") + QString::fromStdString(error);
    }
    batchCountLabel->setText(batchText);
    QString yields = QStringLiteral("Выход по программаторам:");
    for (int port : m_ports) {
        const QString name = QStringLiteral("COM%1").arg(port + 1);
        const UnitCount units = m_line->tally().port(name.toStdString());
        if (units.total() > 0)
            yields += QStringLiteral("\n%1: %2 (%3 из %4)").arg(name, percent(units)).arg(units.passed).arg(units.total());
    }
    portYieldLabel->setText(yields);
    m_chart->show(m_line->tally().quarters());
    for (int port : m_ports) showTile(port);
}

void StationWindow::storeSwitches() {
    StationSettings settings = m_store.station();
    settings.ports.clear();
    for (int port = 0; port < m_line->tileCount(); ++port)
        if (m_line->isOn(port)) settings.ports << QStringLiteral("COM%1").arg(port + 1);
    if (!m_store.save(settings))
        m_setup.messages->inform(OperatorMessages::Title::kError,
                                 std::string("Невозможно записать файл: "_w) + fromQStringLossy(m_store.iniPath()));
}

void StationWindow::closeEvent(QCloseEvent* event) {
    if (m_setup.operatorMode && !(m_setup.levelOneGranted && m_setup.levelOneGranted())) {
        event->ignore();
        return;
    }
    // The units under way end as "Отмена" ends them; the window goes once
    // the tiles' threads have let their ports go.
    m_line->cancel();
    QWidget::closeEvent(event);
    emit closed();
}
