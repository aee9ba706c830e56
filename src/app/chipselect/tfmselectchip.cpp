#include "app/chipselect/tfmselectchip.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <vector>

#include "chipdb/tinibrisel.h"
#include "qt/qtext.h"
#include "session/staterecord.h"
#include "text/cp1251.h"
#include "text/operatormessages.h"

TFmSelectChip::TFmSelectChip(TIniBrisel& store, OperatorSettings& settings, OperatorMessages& messages,
                             QWidget* parent)
    : QDialog(parent), m_store(store), m_settings(settings), m_messages(messages) {
    setWindowTitle(toQString("Выбор микросхемы"_w));
    // No close box: the dialog ends through "Ok" or "Отмена" only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    setModal(true);

    ComboBoxGroup = new QComboBox(this);
    ComboBoxGroup->setEditable(false);
    ComboBoxGroup->setStyleSheet(QStringLiteral("QComboBox { background: #e4e4e4; }"));
    ListBoxChip = new QListWidget(this);
    ButtonOk = new QPushButton(QStringLiteral("Ok"), this);
    ButtonCancel = new QPushButton(toQString("Отмена"_w), this);
    ButtonOk->setDefault(true);

    auto* picture = new QLabel(this);
    picture->setPixmap(QPixmap(QStringLiteral(":/icons/chip-picture.svg")));
    picture->setScaledContents(true);
    picture->setFixedSize(120, 120);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(toQString("Группа:"_w), this), 0, 0);
    grid->addWidget(ComboBoxGroup, 1, 0);
    grid->addWidget(new QLabel(toQString("Микросхема:"_w), this), 2, 0);
    grid->addWidget(ListBoxChip, 3, 0);
    grid->addWidget(picture, 0, 1, 4, 1, Qt::AlignCenter);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonCancel);
    grid->addLayout(buttons, 4, 0, 1, 2);
    resize(360, 300);

    connect(ButtonOk, &QPushButton::clicked, this, &TFmSelectChip::OkClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ComboBoxGroup, &QComboBox::activated, this, &TFmSelectChip::ComboBoxGroupChange);
    // A double-click confirms without storing the positions.
    connect(ListBoxChip, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
}

void TFmSelectChip::OkClick() {
    m_settings.LastGroupIndex = ComboBoxGroup->currentIndex();
    m_settings.LastChipIndex = ListBoxChip->currentRow();
    accept();
}

void TFmSelectChip::ComboBoxGroupChange(int index) {
    if (index < 0) {
        ComboBoxGroup->setCurrentIndex(0);
        index = 0;
    }
    fillChips(index);
    ListBoxChip->setCurrentRow(0);
}

void TFmSelectChip::fillChips(int group) {
    ListBoxChip->clear();
    std::vector<std::string> chips;
    if (group >= 0 && m_store.myListChips(group, chips))
        for (const std::string& chip : chips) ListBoxChip->addItem(toQString(chip));
}

bool TFmSelectChip::SelectChip(QWidget* owner, ChipRecord& buffer) {
    const int g = m_settings.LastGroupIndex < 0 ? 0 : m_settings.LastGroupIndex;
    const int c = m_settings.LastChipIndex < 0 ? 0 : m_settings.LastChipIndex;
    ComboBoxGroup->clear();
    std::vector<std::string> groups;
    if (m_store.myListGroups(groups))
        for (const std::string& group : groups) ComboBoxGroup->addItem(toQString(group));
    // A position past the lists (the database shrank) selects nothing.
    ComboBoxGroup->setCurrentIndex(g < ComboBoxGroup->count() ? g : -1);
    ListBoxChip->clear();
    if (ComboBoxGroup->currentIndex() >= 0) {
        fillChips(g);
        ListBoxChip->setCurrentRow(c < ListBoxChip->count() ? c : -1);
    }

    // Modal: the owner takes no input until the dialog ends. Disabling the
    // owner instead would disable this dialog too, which is its child.
    (void)owner;
    const bool confirmed = exec() == QDialog::Accepted;
    hide();
    if (!confirmed || ListBoxChip->currentItem() == nullptr) return false;

    const std::optional<std::string> group = fromQString(ComboBoxGroup->currentText());
    const std::optional<std::string> chip = fromQString(ListBoxChip->currentItem()->text());
    if (!group || !chip) return false;
    ChipRecord record;
    if (m_store.myReadChip(*group, *chip, record) != TIniBrisel::Outcome::kTrue) return false;
    const std::string problem = record.areaError();
    if (!problem.empty()) {
        // A record whose areas cannot exist would make the views allocate
        // or address nonsense; the operator learns which chip is broken.
        m_messages.inform(OperatorMessages::Title::kError, problem);
        return false;
    }
    buffer = record;
    return true;
}
