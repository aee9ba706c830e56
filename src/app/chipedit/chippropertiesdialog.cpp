/*
 * Lets the operator edit one chip record as plain texts and hands them over for storing. The
 * caller shows the dialog, picks AddMode or ModifyMode and calls FillDialog, which turns the
 * record into ChipPropertyTexts that setDialogTexts spreads over the fields and grids. On "Ok"
 * storeChip gathers them again with dialogTexts and passes them with m_mode to PropertyOk, whose
 * result decides whether the dialog stays open. The dialog is reused, so mode and texts have to be
 * set at each opening. The owner stays locked until the dialog is hidden.
 */
#include "app/chipedit/chippropertiesdialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "qt/qtext.h"
#include "text/cp1251.h"

namespace {

using Texts = ChipPropertyTexts;

constexpr int kRowHeight = 18;  // pixels

QTableWidget* makeTable(int rows, int columns, QWidget* parent) {
    auto* table = new QTableWidget(rows, columns, parent);
    table->verticalHeader()->setVisible(false);
    // The vertical header sets the row heights even while it is hidden; Fixed keeps them at
    // kRowHeight.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    table->setShowGrid(true);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    return table;
}

// A cell of a fixed column: shown, never edited.
QTableWidgetItem* fixedItem(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    // Enabled alone means neither editable nor selectable, yet the text is not greyed out.
    item->setFlags(Qt::ItemIsEnabled);
    item->setBackground(QColor(0xF0, 0xF0, 0xF0));
    return item;
}

void setCell(QTableWidget* table, int row, int column, std::string_view text) {
    QTableWidgetItem* item = table->item(row, column);
    // A table cell has no item until one is set. The table owns the new item, and later calls only
    // replace its text.
    if (!item) {
        item = new QTableWidgetItem;
        table->setItem(row, column, item);
    }
    item->setText(toQString(text));
}

std::string cell(const QTableWidget* table, int row, int column) {
    const QTableWidgetItem* item = table->item(row, column);
    // A cell that was never filled has no item and counts as empty text.
    return item ? fromQStringLossy(item->text()) : std::string();
}

void setHeaders(QTableWidget* table, std::initializer_list<std::string_view> headers) {
    QStringList labels;
    for (const std::string_view header : headers) labels << toQString(header);
    table->setHorizontalHeaderLabels(labels);
}

}  // namespace

ChipPropertiesDialog::ChipPropertiesDialog(ChipStore& store, OperatorMessages& messages, QWidget* owner)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      m_store(store),
      m_messages(messages),
      m_lock(this, owner) {
    setFixedSize(557, 371);

    groupName = new QComboBox(this);
    // Editable, so that a chip can go into a group not in the list yet. The typed name is not
    // added to the list, which the editor refills from the store.
    groupName->setEditable(true);
    groupName->setInsertPolicy(QComboBox::NoInsert);
    chipName = new QLineEdit(this);
    programmingType = new QComboBox(this);
    programmingType->setEditable(true);
    programmingType->setInsertPolicy(QComboBox::NoInsert);

    auto* names = new QHBoxLayout;
    // Puts a caption above its control and adds the pair to the row. The stretches 3, 3 and 2
    // share spare width as 3/8, 3/8 and 2/8.
    const auto labelled = [&](std::string_view caption, QWidget* control, int stretch) {
        auto* column = new QVBoxLayout;
        column->addWidget(new QLabel(toQString(caption), this));
        column->addWidget(control);
        names->addLayout(column, stretch);
    };
    labelled("Название группы:"_w, groupName, 3);
    labelled("Название м/с:"_w, chipName, 3);
    labelled("Тип программирования:"_w, programmingType, 2);

    pages = new QTabWidget(this);
    areaGrid = makeTable(static_cast<int>(Texts::kDataRows), 2, pages);
    areaGrid->horizontalHeader()->setVisible(false);
    areaGrid->setColumnWidth(0, 380);
    areaGrid->horizontalHeader()->setStretchLastSection(true);
    // Column 0 holds fixed captions; the record's values go into column 1, the only one read back.
    for (std::size_t row = 0; row < Texts::kDataRows; ++row)
        areaGrid->setItem(static_cast<int>(row), 0, fixedItem(toQString(chipproperties::dataRowCaption(row))));

    // The 5 and the five headers have to agree with Texts::kEditorColumns, by which the cells are
    // filled and read.
    editorGrid = makeTable(static_cast<int>(Texts::kEditorRows), 5, pages);
    setHeaders(editorGrid, {chipproperties::editorHeader(0), chipproperties::editorHeader(1),
                                  chipproperties::editorHeader(2), chipproperties::editorHeader(3),
                                  chipproperties::editorHeader(4)});
    editorGrid->setColumnWidth(0, 78);
    editorGrid->setColumnWidth(1, 60);
    editorGrid->setColumnWidth(2, 150);
    editorGrid->setColumnWidth(3, 100);
    editorGrid->horizontalHeader()->setStretchLastSection(true);

    functionGrid = makeTable(static_cast<int>(Texts::kFunRows), 2, pages);
    setHeaders(functionGrid, {chipproperties::functionHeader(0), chipproperties::functionHeader(1)});
    functionGrid->setColumnWidth(0, 90);
    functionGrid->horizontalHeader()->setStretchLastSection(true);
    // The first column is just the row number, from 0. A name belongs to its number through its
    // row, so the number is not read back.
    for (int row = 0; row < static_cast<int>(Texts::kFunRows); ++row)
        functionGrid->setItem(row, 0, fixedItem(QString::number(row)));

    // Both columns are the operator's here, code and note, so no fixed cells are set.
    parameterGrid = makeTable(static_cast<int>(Texts::kParamRows), 2, pages);
    setHeaders(parameterGrid, {chipproperties::parameterHeader(0), chipproperties::parameterHeader(1)});
    parameterGrid->setColumnWidth(0, 110);
    parameterGrid->horizontalHeader()->setStretchLastSection(true);

    // The order here is the tab order and has to match the page numbers of pageCaption. areaGrid
    // is page 0, the one ShowPropertyDialog opens on.
    QTableWidget* const grids[] = {areaGrid, editorGrid, functionGrid, parameterGrid};
    for (std::size_t page = 0; page < std::size(grids); ++page)
        pages->addTab(grids[page], toQString(chipproperties::pageCaption(page)));

    okButton = new QPushButton(toQString("Ok"_w), this);
    cancelButton = new QPushButton(toQString("Отмена"_w), this);
    // Otherwise Enter in the name field would press "Ok" and store a record that is still being
    // edited.
    okButton->setAutoDefault(false);
    cancelButton->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(names);
    layout->addWidget(pages, 1);
    layout->addLayout(buttons);

    connect(okButton, &QPushButton::clicked, this, &ChipPropertiesDialog::storeChip);
    // Rejecting hides the dialog and stores nothing. The dropped texts stay in the fields until
    // the next FillDialog overwrites them.
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Gives the dialog a mode and a title before anyone shows it.
    AddMode();
}

// Fills nothing: the fields show their former texts until FillDialog is called.
void ChipPropertiesDialog::ShowPropertyDialog() {
    pages->setCurrentIndex(0);
    show();
    activateWindow();
    m_lock.lock();
}

// m_mode sets the title here and later tells PropertyOk how to store. The two fields are enabled
// again because ModifyMode may have disabled them at an earlier opening.
void ChipPropertiesDialog::AddMode() {
    m_mode = PropertyMode::kAdd;
    setWindowTitle(toQString(chipproperties::windowCaption(m_mode)));
    groupName->setEnabled(true);
    chipName->setEnabled(true);
}

void ChipPropertiesDialog::ModifyMode() {
    m_mode = PropertyMode::kModify;
    setWindowTitle(toQString(chipproperties::windowCaption(m_mode)));
    // The record keeps its key: it is stored in place of its own record.
    groupName->setEnabled(false);
    chipName->setEnabled(false);
}

// The :: is needed, since inside the class the plain name finds this method and not the free
// function that makes the texts.
void ChipPropertiesDialog::FillDialog(const ChipRecord& record) { setDialogTexts(::FillDialog(record)); }

// Reads the same cells that setDialogTexts writes, so a change to the columns has to be made in
// both. Disabled fields are read as well, which is how a modified record keeps its group and name.
ChipPropertyTexts ChipPropertiesDialog::dialogTexts() const {
    Texts texts;
    texts.group = fromQStringLossy(groupName->currentText());
    texts.chip = fromQStringLossy(chipName->text());
    texts.progType = fromQStringLossy(programmingType->currentText());
    for (std::size_t row = 0; row < Texts::kDataRows; ++row)
        texts.dataFields[row] = cell(areaGrid, static_cast<int>(row), 1);
    for (std::size_t row = 0; row < Texts::kEditorRows; ++row)
        for (std::size_t column = 0; column < Texts::kEditorColumns; ++column)
            texts.editorLines[row][column] = cell(editorGrid, static_cast<int>(row), static_cast<int>(column));
    for (std::size_t row = 0; row < Texts::kFunRows; ++row) texts.funNames[row] = cell(functionGrid, static_cast<int>(row), 1);
    for (std::size_t row = 0; row < Texts::kParamRows; ++row) {
        texts.paramCodes[row] = cell(parameterGrid, static_cast<int>(row), 0);
        texts.paramNotes[row] = cell(parameterGrid, static_cast<int>(row), 1);
    }
    return texts;
}

// Each text is written, empty ones too, so nothing of the record shown before is left. In the two
// boxes only the edit text is set and the selected row may differ; dialogTexts reads that text, so
// the row does not matter.
void ChipPropertiesDialog::setDialogTexts(const ChipPropertyTexts& texts) {
    groupName->setEditText(toQString(texts.group));
    chipName->setText(toQString(texts.chip));
    programmingType->setEditText(toQString(texts.progType));
    for (std::size_t row = 0; row < Texts::kDataRows; ++row)
        setCell(areaGrid, static_cast<int>(row), 1, texts.dataFields[row]);
    for (std::size_t row = 0; row < Texts::kEditorRows; ++row)
        for (std::size_t column = 0; column < Texts::kEditorColumns; ++column)
            setCell(editorGrid, static_cast<int>(row), static_cast<int>(column), texts.editorLines[row][column]);
    for (std::size_t row = 0; row < Texts::kFunRows; ++row) setCell(functionGrid, static_cast<int>(row), 1, texts.funNames[row]);
    for (std::size_t row = 0; row < Texts::kParamRows; ++row) {
        setCell(parameterGrid, static_cast<int>(row), 0, texts.paramCodes[row]);
        setCell(parameterGrid, static_cast<int>(row), 1, texts.paramNotes[row]);
    }
}

void ChipPropertiesDialog::storeChip() {
    // With kStayOpen the texts remain as typed, so the operator can correct them and press "Ok"
    // again.
    if (PropertyOk(m_store, m_mode, dialogTexts(), m_messages) == PropertyOkResult::kStayOpen) return;
    // Emitted before hiding, so the editor's lists are refreshed by the time its window takes
    // input again.
    emit chipStored();
    hide();
}

void ChipPropertiesDialog::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // A minimised window is hidden by the window system; the owner stays
    // disabled until the dialog itself is closed.
    if (!event->spontaneous()) m_lock.unlock();
}
