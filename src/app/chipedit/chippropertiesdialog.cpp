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
    item->setFlags(Qt::ItemIsEnabled);
    item->setBackground(QColor(0xF0, 0xF0, 0xF0));
    return item;
}

void setCell(QTableWidget* table, int row, int column, std::string_view text) {
    QTableWidgetItem* item = table->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        table->setItem(row, column, item);
    }
    item->setText(toQString(text));
}

std::string cell(const QTableWidget* table, int row, int column) {
    const QTableWidgetItem* item = table->item(row, column);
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

    ComboBox1 = new QComboBox(this);
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    Edit1 = new QLineEdit(this);
    ComboBox2 = new QComboBox(this);
    ComboBox2->setEditable(true);
    ComboBox2->setInsertPolicy(QComboBox::NoInsert);

    auto* names = new QHBoxLayout;
    const auto labelled = [&](std::string_view caption, QWidget* control, int stretch) {
        auto* column = new QVBoxLayout;
        column->addWidget(new QLabel(toQString(caption), this));
        column->addWidget(control);
        names->addLayout(column, stretch);
    };
    labelled("Название группы:"_w, ComboBox1, 3);
    labelled("Название м/с:"_w, Edit1, 3);
    labelled("Тип программирования:"_w, ComboBox2, 2);

    PageControl1 = new QTabWidget(this);
    StringGridData = makeTable(static_cast<int>(Texts::kDataRows), 2, PageControl1);
    StringGridData->horizontalHeader()->setVisible(false);
    StringGridData->setColumnWidth(0, 380);
    StringGridData->horizontalHeader()->setStretchLastSection(true);
    for (std::size_t row = 0; row < Texts::kDataRows; ++row)
        StringGridData->setItem(static_cast<int>(row), 0, fixedItem(toQString(chipproperties::dataRowCaption(row))));

    StringGridEditor = makeTable(static_cast<int>(Texts::kEditorRows), 5, PageControl1);
    setHeaders(StringGridEditor, {chipproperties::editorHeader(0), chipproperties::editorHeader(1),
                                  chipproperties::editorHeader(2), chipproperties::editorHeader(3),
                                  chipproperties::editorHeader(4)});
    StringGridEditor->setColumnWidth(0, 78);
    StringGridEditor->setColumnWidth(1, 60);
    StringGridEditor->setColumnWidth(2, 150);
    StringGridEditor->setColumnWidth(3, 100);
    StringGridEditor->horizontalHeader()->setStretchLastSection(true);

    StringGridFun = makeTable(static_cast<int>(Texts::kFunRows), 2, PageControl1);
    setHeaders(StringGridFun, {chipproperties::functionHeader(0), chipproperties::functionHeader(1)});
    StringGridFun->setColumnWidth(0, 90);
    StringGridFun->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < static_cast<int>(Texts::kFunRows); ++row)
        StringGridFun->setItem(row, 0, fixedItem(QString::number(row)));

    StringGridParam = makeTable(static_cast<int>(Texts::kParamRows), 2, PageControl1);
    setHeaders(StringGridParam, {chipproperties::parameterHeader(0), chipproperties::parameterHeader(1)});
    StringGridParam->setColumnWidth(0, 110);
    StringGridParam->horizontalHeader()->setStretchLastSection(true);

    QTableWidget* const pages[] = {StringGridData, StringGridEditor, StringGridFun, StringGridParam};
    for (std::size_t page = 0; page < std::size(pages); ++page)
        PageControl1->addTab(pages[page], toQString(chipproperties::pageCaption(page)));

    Button1 = new QPushButton(toQString("Ok"_w), this);
    Button2 = new QPushButton(toQString("Отмена"_w), this);
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(names);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, &ChipPropertiesDialog::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    AddMode();
}

void ChipPropertiesDialog::ShowPropertyDialog() {
    PageControl1->setCurrentIndex(0);
    show();
    activateWindow();
    m_lock.lock();
}

void ChipPropertiesDialog::AddMode() {
    m_mode = PropertyMode::kAdd;
    setWindowTitle(toQString(chipproperties::windowCaption(m_mode)));
    ComboBox1->setEnabled(true);
    Edit1->setEnabled(true);
}

void ChipPropertiesDialog::ModifyMode() {
    m_mode = PropertyMode::kModify;
    setWindowTitle(toQString(chipproperties::windowCaption(m_mode)));
    // The record keeps its key: it is stored in place of its own record.
    ComboBox1->setEnabled(false);
    Edit1->setEnabled(false);
}

void ChipPropertiesDialog::FillDialog(const ChipRecord& record) { setDialogTexts(::FillDialog(record)); }

ChipPropertyTexts ChipPropertiesDialog::dialogTexts() const {
    Texts texts;
    texts.group = fromQStringLossy(ComboBox1->currentText());
    texts.chip = fromQStringLossy(Edit1->text());
    texts.progType = fromQStringLossy(ComboBox2->currentText());
    for (std::size_t row = 0; row < Texts::kDataRows; ++row)
        texts.dataFields[row] = cell(StringGridData, static_cast<int>(row), 1);
    for (std::size_t row = 0; row < Texts::kEditorRows; ++row)
        for (std::size_t column = 0; column < Texts::kEditorColumns; ++column)
            texts.editorLines[row][column] = cell(StringGridEditor, static_cast<int>(row), static_cast<int>(column));
    for (std::size_t row = 0; row < Texts::kFunRows; ++row) texts.funNames[row] = cell(StringGridFun, static_cast<int>(row), 1);
    for (std::size_t row = 0; row < Texts::kParamRows; ++row) {
        texts.paramCodes[row] = cell(StringGridParam, static_cast<int>(row), 0);
        texts.paramNotes[row] = cell(StringGridParam, static_cast<int>(row), 1);
    }
    return texts;
}

void ChipPropertiesDialog::setDialogTexts(const ChipPropertyTexts& texts) {
    ComboBox1->setEditText(toQString(texts.group));
    Edit1->setText(toQString(texts.chip));
    ComboBox2->setEditText(toQString(texts.progType));
    for (std::size_t row = 0; row < Texts::kDataRows; ++row)
        setCell(StringGridData, static_cast<int>(row), 1, texts.dataFields[row]);
    for (std::size_t row = 0; row < Texts::kEditorRows; ++row)
        for (std::size_t column = 0; column < Texts::kEditorColumns; ++column)
            setCell(StringGridEditor, static_cast<int>(row), static_cast<int>(column), texts.editorLines[row][column]);
    for (std::size_t row = 0; row < Texts::kFunRows; ++row) setCell(StringGridFun, static_cast<int>(row), 1, texts.funNames[row]);
    for (std::size_t row = 0; row < Texts::kParamRows; ++row) {
        setCell(StringGridParam, static_cast<int>(row), 0, texts.paramCodes[row]);
        setCell(StringGridParam, static_cast<int>(row), 1, texts.paramNotes[row]);
    }
}

void ChipPropertiesDialog::Button1Click() {
    if (PropertyOk(m_store, m_mode, dialogTexts(), m_messages) == PropertyOkResult::kStayOpen) return;
    emit chipStored();
    hide();
}

void ChipPropertiesDialog::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // A minimised window is hidden by the window system; the owner stays
    // disabled until the dialog itself is closed.
    if (!event->spontaneous()) m_lock.unlock();
}
