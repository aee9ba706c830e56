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

    groupChoice = new QComboBox(this);
    groupChoice->setEditable(false);
    groupChoice->setStyleSheet(QStringLiteral("QComboBox { background: #e4e4e4; }"));
    chipList = new QListWidget(this);
    filterEdit = new QLineEdit(this);
    filterEdit->setObjectName(QStringLiteral("filterEdit"));
    filterEdit->setClearButtonEnabled(true);
    filterEdit->setPlaceholderText(toQString("часть названия, например 877"_w));
    filterEdit->installEventFilter(this);
    okButton = new QPushButton(QStringLiteral("Ok"), this);
    cancelButton = new QPushButton(toQString("Отмена"_w), this);
    okButton->setDefault(true);

    auto* picture = new QLabel(this);
    picture->setPixmap(QPixmap(QStringLiteral(":/icons/chip-picture.svg")));
    picture->setScaledContents(true);
    picture->setFixedSize(120, 120);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(toQString("Группа:"_w), this), 0, 0);
    grid->addWidget(groupChoice, 1, 0);
    grid->addWidget(new QLabel(toQString("Микросхема:"_w), this), 2, 0);
    grid->addWidget(chipList, 3, 0);
    grid->addWidget(picture, 0, 1, 4, 1, Qt::AlignCenter);
    auto* filter = new QHBoxLayout;
    auto* filterLabel = new QLabel(toQString("Поиск:"_w), this);
    filterLabel->setBuddy(filterEdit);
    filter->addWidget(filterLabel);
    filter->addWidget(filterEdit, 1);
    grid->addLayout(filter, 4, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    grid->addLayout(buttons, 5, 0, 1, 2);
    resize(360, 320);

    connect(okButton, &QPushButton::clicked, this, &ChipSelectionDialog::confirm);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(groupChoice, &QComboBox::activated, this, &ChipSelectionDialog::groupChosen);
    connect(filterEdit, &QLineEdit::textChanged, this, &ChipSelectionDialog::filterChanged);
    // A double-click confirms without storing the positions.
    connect(chipList, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
}

void ChipSelectionDialog::confirm() {
    m_settings.LastGroupIndex = groupChoice->currentIndex();
    m_settings.LastChipIndex = chipPosition(chipList->currentRow());
    accept();
}

int ChipSelectionDialog::chipPosition(int row) const {
    const int group = groupChoice->currentIndex();
    if (row < 0 || group < 0 || static_cast<std::size_t>(group) >= m_shown.size()) return -1;
    const std::vector<int>& shown = m_shown[static_cast<std::size_t>(group)];
    return static_cast<std::size_t>(row) < shown.size() ? shown[static_cast<std::size_t>(row)] : -1;
}

void ChipSelectionDialog::groupChosen(int index) {
    if (index < 0) {
        groupChoice->setCurrentIndex(0);
        index = 0;
    }
    fillChips(index);
    chipList->setCurrentRow(0);
}

void ChipSelectionDialog::fillChips(int group) {
    chipList->clear();
    if (group < 0 || static_cast<std::size_t>(group) >= m_shown.size()) return;
    const auto& chips = m_chips[static_cast<std::size_t>(group)];
    for (const int position : m_shown[static_cast<std::size_t>(group)])
        chipList->addItem(toQString(chips[static_cast<std::size_t>(position)]));
}

void ChipSelectionDialog::filterChanged() {
    // A character Windows-1251 cannot spell is in no chip's name.
    const std::optional<std::string> filter = fromQString(filterEdit->text());
    m_shown = filter ? MatchingChips(m_chips, *filter) : std::vector<std::vector<int>>(m_chips.size());
    int group = groupChoice->currentIndex();
    // The chosen group has none of the names: the first group that has.
    if (group >= 0 && m_shown[static_cast<std::size_t>(group)].empty()) {
        for (std::size_t g = 0; g < m_shown.size(); ++g) {
            if (m_shown[g].empty()) continue;
            group = static_cast<int>(g);
            groupChoice->setCurrentIndex(group);
            break;
        }
    }
    const int position = chipPosition(chipList->currentRow());
    fillChips(group);
    // The chip chosen stays chosen while the filter lets it through.
    int row = 0;
    if (group >= 0) {
        const auto& shown = m_shown[static_cast<std::size_t>(group)];
        for (std::size_t r = 0; r < shown.size(); ++r)
            if (shown[r] == position) row = static_cast<int>(r);
    }
    chipList->setCurrentRow(chipList->count() > 0 ? row : -1);
}

bool ChipSelectionDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == filterEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter is "Ok": the one name the filter leaves, in whichever
            // group, or else the highlighted one. With nothing highlighted
            // it stays in the field.
            if (const std::optional<ChipPlace> single = SingleMatch(m_shown)) {
                groupChoice->setCurrentIndex(single->group);
                fillChips(single->group);
                chipList->setCurrentRow(0);
            }
            if (chipList->currentItem() != nullptr) confirm();
            return true;
        }
        if (key == Qt::Key_Down && chipList->count() > 0) {
            chipList->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool ChipSelectionDialog::SelectChip(QWidget* owner, ChipRecord& buffer) {
    const int g = m_settings.LastGroupIndex < 0 ? 0 : m_settings.LastGroupIndex;
    const int c = m_settings.LastChipIndex < 0 ? 0 : m_settings.LastChipIndex;
    groupChoice->clear();
    std::vector<std::string> groups;
    m_chips.clear();
    if (m_store.listGroups(groups)) {
        for (std::size_t i = 0; i < groups.size(); ++i) {
            groupChoice->addItem(toQString(groups[i]));
            std::vector<std::string> chips;
            m_store.listChips(static_cast<int>(i), chips);
            m_chips.push_back(std::move(chips));
        }
    }
    {
        // Each opening starts with the database's own lists.
        const QSignalBlocker quiet(filterEdit);
        filterEdit->clear();
    }
    m_shown = MatchingChips(m_chips, "");
    // A position past the lists (the database shrank) selects nothing.
    groupChoice->setCurrentIndex(g < groupChoice->count() ? g : -1);
    chipList->clear();
    if (groupChoice->currentIndex() >= 0) {
        fillChips(g);
        chipList->setCurrentRow(c < chipList->count() ? c : -1);
    }

    // Modal: the owner takes no input until the dialog ends. Disabling the
    // owner instead would disable this dialog too, which is its child.
    (void)owner;
    const bool confirmed = exec() == QDialog::Accepted;
    hide();
    if (!confirmed || chipList->currentItem() == nullptr) return false;

    const std::optional<std::string> group = fromQString(groupChoice->currentText());
    const std::optional<std::string> chip = fromQString(chipList->currentItem()->text());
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
