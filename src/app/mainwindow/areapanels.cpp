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
#include "app/views/hexgridtable.h"
#include "qt/qtext.h"
#include "session/chipsession.h"
#include "session/commandstates.h"
#include "text/cp1251.h"

namespace {
constexpr int kNarrowPanelWidth = 444;
constexpr int kWidePanelWidth = 731;
constexpr int kWideLayoutFrom = 958;
// Six rows of words under the column heads; the program view never gets
// fewer, however small the window.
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
    : QWidget(parent), m_areaViews(sunkenPanel("areaViews", this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_areaViews->setFixedWidth(kNarrowPanelWidth);
    auto* left = new QVBoxLayout(m_areaViews);
    left->setContentsMargins(1, 1, 1, 1);
    left->setSpacing(0);
    m_programView = areaView(session.area(ChipSession::kProg), "programView", " Программная область: "_w, m_areaViews);
    m_dataView = areaView(session.area(ChipSession::kData), "dataView", " Область данных: "_w, m_areaViews);
    m_dataView->setFixedHeight(kDataViewHeight);
    m_programView->setMinimumHeight(kDataViewHeight);
    left->addWidget(m_programView, 1);
    left->addWidget(m_dataView, 0);
    row->addWidget(m_areaViews);

    QFrame* configSide = sunkenPanel("configSide", this);
    auto* stack = new QGridLayout(configSide);
    stack->setContentsMargins(1, 1, 1, 1);
    auto* picture = new QLabel(configSide);
    picture->setPixmap(QIcon(QStringLiteral(":/icons/chip-picture.svg")).pixmap(96, 96));
    stack->addWidget(picture, 0, 0, Qt::AlignCenter);
    m_configBox = new QGroupBox(toQString(" Область конфигурации: "_w), configSide);
    m_configBox->setObjectName(QStringLiteral("configBox"));
    auto* config = new QVBoxLayout(m_configBox);
    config->setContentsMargins(2, 2, 2, 2);
    // The word page first, as the grid starts.
    auto* tabs = new QTabBar(m_configBox);
    tabs->setObjectName(QStringLiteral("configPages"));
    tabs->addTab(toQString("Конфигурация"_w));
    tabs->addTab(toQString("Редактор"_w));
    // Both names whole, never behind scroll arrows.
    tabs->setUsesScrollButtons(false);
    auto* grid = new ConfigPanel(session.config(), m_configBox);
    grid->setObjectName(QStringLiteral("configPanel"));
    config->addWidget(tabs);
    config->addWidget(grid, 1);
    stack->addWidget(m_configBox, 0, 0);
    m_configBox->raise();
    row->addWidget(configSide, 1);

    connect(tabs, &QTabBar::currentChanged, grid, [grid](int index) { grid->setPage(index == 0 ? 0 : 1); });
    for (AreaView* view : {m_programView, m_dataView})
        connect(view->table(), &HexGridTable::wordEdited, this, &AreaPanels::imageEdited);
    connect(grid, &ConfigPanel::wordsChanged, this, &AreaPanels::imageEdited);
}

void AreaPanels::fitChip(const ChipRecord& chip) {
    if (!ChipUsable(chip)) {
        m_areaViews->hide();
        m_configBox->hide();
        return;
    }
    m_areaViews->show();
    m_programView->setVisible(chip.hasProgArea());
    if (chip.hasProgArea()) {
        m_dataView->setFixedHeight(kDataViewHeight);
    } else {
        // Without a program view the data view fills the panel.
        m_dataView->setMinimumHeight(0);
        m_dataView->setMaximumHeight(QWIDGETSIZE_MAX);
    }
    m_dataView->setVisible(chip.hasDataArea());
    m_configBox->setVisible(chip.hasCfgArea());
}

void AreaPanels::fitWidth(int windowWidth) {
    const bool wide = windowWidth > kWideLayoutFrom;
    const int format = wide ? 1 : 0;
    m_areaViews->setFixedWidth(wide ? kWidePanelWidth : kNarrowPanelWidth);
    if (m_programView->displayFormat() != format) m_programView->setDisplayFormat(format);
    if (m_dataView->displayFormat() != format) m_dataView->setDisplayFormat(format);
}

void AreaPanels::setConfigReadOnly(bool readOnly) { m_configBox->setEnabled(!readOnly); }
