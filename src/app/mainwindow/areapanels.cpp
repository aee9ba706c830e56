#include "app/mainwindow/areapanels.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QTabBar>
#include <QVBoxLayout>

#include "app/config/configpanel.h"
#include "app/views/areaview.h"
#include "qt/qtext.h"
#include "session/chipsession.h"
#include "session/commandstates.h"
#include "text/cp1251.h"

namespace {
constexpr int kNarrowPanelWidth = 444;
constexpr int kWidePanelWidth = 731;
constexpr int kWideLayoutFrom = 958;
constexpr int kDataViewHeight = 140;

QFrame* sunkenPanel(const char* name, QWidget* parent) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return panel;
}

AreaView* areaView(AreaImage& area, const char* name, std::string_view title, QWidget* parent) {
    auto* view = new AreaView(area, parent);
    view->setObjectName(QLatin1String(name));
    view->setTitle(toQString(title));
    return view;
}
}  // namespace

AreaPanels::AreaPanels(ChipSession& session, QWidget* parent)
    : QWidget(parent), m_panel4(sunkenPanel("Panel4", this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_panel4->setFixedWidth(kNarrowPanelWidth);
    auto* left = new QVBoxLayout(m_panel4);
    left->setContentsMargins(1, 1, 1, 1);
    left->setSpacing(0);
    m_gridP = areaView(session.area(ChipSession::kProg), "MyHexGrid_P", " Программная область: "_w, m_panel4);
    m_gridD = areaView(session.area(ChipSession::kData), "MyHexGrid_D", " Область данных: "_w, m_panel4);
    m_gridD->setFixedHeight(kDataViewHeight);
    left->addWidget(m_gridP, 1);
    left->addWidget(m_gridD, 0);
    row->addWidget(m_panel4);

    QFrame* panel5 = sunkenPanel("Panel5", this);
    auto* stack = new QGridLayout(panel5);
    stack->setContentsMargins(1, 1, 1, 1);
    auto* picture = new QLabel(panel5);
    picture->setPixmap(QIcon(QStringLiteral(":/icons/chip-picture.svg")).pixmap(96, 96));
    stack->addWidget(picture, 0, 0, Qt::AlignCenter);
    m_groupBox1 = new QGroupBox(toQString(" Область конфигурации: "_w), panel5);
    m_groupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* config = new QVBoxLayout(m_groupBox1);
    config->setContentsMargins(2, 2, 2, 2);
    // The word page first, as the grid starts.
    auto* tabs = new QTabBar(m_groupBox1);
    tabs->setObjectName(QStringLiteral("TabControl1"));
    tabs->addTab(toQString("Конфигурация"_w));
    tabs->addTab(toQString("Редактор"_w));
    auto* grid = new ConfigPanel(session.config(), m_groupBox1);
    grid->setObjectName(QStringLiteral("GridConfigPic"));
    config->addWidget(tabs);
    config->addWidget(grid, 1);
    stack->addWidget(m_groupBox1, 0, 0);
    m_groupBox1->raise();
    row->addWidget(panel5, 1);

    connect(tabs, &QTabBar::currentChanged, grid, [grid](int index) { grid->setPage(index == 0 ? 0 : 1); });
}

void AreaPanels::fitChip(const ChipRecord& chip) {
    if (!ChipUsable(chip)) {
        m_panel4->hide();
        m_groupBox1->hide();
        return;
    }
    m_panel4->show();
    m_gridP->setVisible(chip.hasProgArea());
    if (chip.hasProgArea()) {
        m_gridD->setFixedHeight(kDataViewHeight);
    } else {
        // Without a program view the data view fills the panel.
        m_gridD->setMinimumHeight(0);
        m_gridD->setMaximumHeight(QWIDGETSIZE_MAX);
    }
    m_gridD->setVisible(chip.hasDataArea());
    m_groupBox1->setVisible(chip.hasCfgArea());
}

void AreaPanels::fitWidth(int windowWidth) {
    const bool wide = windowWidth > kWideLayoutFrom;
    const int format = wide ? 1 : 0;
    m_panel4->setFixedWidth(wide ? kWidePanelWidth : kNarrowPanelWidth);
    if (m_gridP->displayFormat() != format) m_gridP->setDisplayFormat(format);
    if (m_gridD->displayFormat() != format) m_gridD->setDisplayFormat(format);
}
