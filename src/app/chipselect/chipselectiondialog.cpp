#include "app/chipselect/chipselectiondialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

#include "chipdb/chipstore.h"
#include "qt/qtext.h"
#include "session/chipfilter.h"
#include "session/staterecord.h"
#include "text/cp1251.h"
#include "text/operatormessages.h"

ChipSelectionDialog::ChipSelectionDialog(ChipStore& store, OperatorSettings& settings, OperatorMessages& messages,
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
    FilterEdit = new QLineEdit(this);
    FilterEdit->setObjectName(QStringLiteral("FilterEdit"));
    FilterEdit->setClearButtonEnabled(true);
    FilterEdit->setPlaceholderText(toQString("часть названия, например 877"_w));
    FilterEdit->installEventFilter(this);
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
    auto* filter = new QHBoxLayout;
    auto* filterLabel = new QLabel(toQString("Поиск:"_w), this);
    filterLabel->setBuddy(FilterEdit);
    filter->addWidget(filterLabel);
    filter->addWidget(FilterEdit, 1);
    grid->addLayout(filter, 4, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonCancel);
    grid->addLayout(buttons, 5, 0, 1, 2);
    resize(360, 320);

    connect(ButtonOk, &QPushButton::clicked, this, &ChipSelectionDialog::OkClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ComboBoxGroup, &QComboBox::activated, this, &ChipSelectionDialog::ComboBoxGroupChange);
    connect(FilterEdit, &QLineEdit::textChanged, this, &ChipSelectionDialog::filterChanged);
    // A double-click confirms without storing the positions.
    connect(ListBoxChip, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
}

void ChipSelectionDialog::OkClick() {
    m_settings.LastGroupIndex = ComboBoxGroup->currentIndex();
    m_settings.LastChipIndex = chipPosition(ListBoxChip->currentRow());
    accept();
}

int ChipSelectionDialog::chipPosition(int row) const {
    const int group = ComboBoxGroup->currentIndex();
    if (row < 0 || group < 0 || static_cast<std::size_t>(group) >= m_shown.size()) return -1;
    const std::vector<int>& shown = m_shown[static_cast<std::size_t>(group)];
    return static_cast<std::size_t>(row) < shown.size() ? shown[static_cast<std::size_t>(row)] : -1;
}

void ChipSelectionDialog::ComboBoxGroupChange(int index) {
    if (index < 0) {
        ComboBoxGroup->setCurrentIndex(0);
        index = 0;
    }
    fillChips(index);
    ListBoxChip->setCurrentRow(0);
}

void ChipSelectionDialog::fillChips(int group) {
    ListBoxChip->clear();
    if (group < 0 || static_cast<std::size_t>(group) >= m_shown.size()) return;
    const auto& chips = m_chips[static_cast<std::size_t>(group)];
    for (const int position : m_shown[static_cast<std::size_t>(group)])
        ListBoxChip->addItem(toQString(chips[static_cast<std::size_t>(position)]));
}

void ChipSelectionDialog::filterChanged() {
    // A character Windows-1251 cannot spell is in no chip's name.
    const std::optional<std::string> filter = fromQString(FilterEdit->text());
    m_shown = filter ? MatchingChips(m_chips, *filter) : std::vector<std::vector<int>>(m_chips.size());
    int group = ComboBoxGroup->currentIndex();
    // The chosen group has none of the names: the first group that has.
    if (group >= 0 && m_shown[static_cast<std::size_t>(group)].empty()) {
        for (std::size_t g = 0; g < m_shown.size(); ++g) {
            if (m_shown[g].empty()) continue;
            group = static_cast<int>(g);
            ComboBoxGroup->setCurrentIndex(group);
            break;
        }
    }
    const int position = chipPosition(ListBoxChip->currentRow());
    fillChips(group);
    // The chip chosen stays chosen while the filter lets it through.
    int row = 0;
    if (group >= 0) {
        const auto& shown = m_shown[static_cast<std::size_t>(group)];
        for (std::size_t r = 0; r < shown.size(); ++r)
            if (shown[r] == position) row = static_cast<int>(r);
    }
    ListBoxChip->setCurrentRow(ListBoxChip->count() > 0 ? row : -1);
}

bool ChipSelectionDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FilterEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The one name the filter leaves is picked as "Ok" picks it;
            // with several left, Enter stays in the field.
            if (const std::optional<ChipPlace> single = SingleMatch(m_shown)) {
                ComboBoxGroup->setCurrentIndex(single->group);
                fillChips(single->group);
                ListBoxChip->setCurrentRow(0);
                OkClick();
            }
            return true;
        }
        if (key == Qt::Key_Down && ListBoxChip->count() > 0) {
            ListBoxChip->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool ChipSelectionDialog::SelectChip(QWidget* owner, ChipRecord& buffer) {
    const int g = m_settings.LastGroupIndex < 0 ? 0 : m_settings.LastGroupIndex;
    const int c = m_settings.LastChipIndex < 0 ? 0 : m_settings.LastChipIndex;
    ComboBoxGroup->clear();
    std::vector<std::string> groups;
    m_chips.clear();
    if (m_store.listGroups(groups)) {
        for (std::size_t i = 0; i < groups.size(); ++i) {
            ComboBoxGroup->addItem(toQString(groups[i]));
            std::vector<std::string> chips;
            m_store.listChips(static_cast<int>(i), chips);
            m_chips.push_back(std::move(chips));
        }
    }
    {
        // Each opening starts with the database's own lists.
        const QSignalBlocker quiet(FilterEdit);
        FilterEdit->clear();
    }
    m_shown = MatchingChips(m_chips, "");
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
    if (m_store.readChip(*group, *chip, record) != ChipStore::Outcome::kTrue) return false;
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
