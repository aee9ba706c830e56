// The chip database editor and the chip property dialog driven as an operator
// would: buttons clicked, texts typed, Shift+arrows pressed, against a copy
// of the starter database. What reaches "DataChip.cfg" is checked through a
// fresh store loading the file, as the next run of the program would.

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/chipedit/chipdatabaseeditor.h"
#include "app/chipedit/chippropertiesdialog.h"
#include "app/messages/qtoperatormessages.h"
#include "chipdb/chipstore.h"
#include "messageboxwatch.h"
#include "qt/qtext.h"
#include "text/cp1251.h"
#include "text/operatormessages.h"

using namespace std::string_literals;

namespace {

// Stands in for the program's message boxes. inform() only appends to shown and opens nothing, so
// a click that is refused returns at once. confirm() says yes and leaves no trace in shown, so an
// empty list does not prove that no question was asked.
class RecordingMessages final : public OperatorMessages {
public:
    void inform(Title title, std::string_view text) override { shown.push_back({title, std::string(text)}); }
    bool confirm(Title, std::string_view) override { return true; }
    struct Box {
        Title title;
        std::string text;
    };
    // Lives as long as the test object, so init() empties it before each test. A test that counts
    // messages after several steps has to clear it itself.
    std::vector<Box> shown;
};

// Reads in binary mode, so no line-end translation can hide a changed byte. A file that cannot be
// opened gives an empty string.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// "A[x,y] B[z]": the lists of a store, as a new run of the program would see
// the file.
std::string listing(ChipStore& db) {
    // Separators go before every item but the first, so the text has no trailing blank or comma:
    // two groups give "A[x,y] B[z]", no groups give "".
    std::string out;
    for (int g = 0; g < db.groupCount(); ++g) {
        out += (g ? " " : "") + db.groupName(g) + "[";
        for (int c = 0; c < db.chipCount(g); ++c) out += (c ? "," : "") + db.chipName(g, c);
        out += "]";
    }
    return out;
}

// Loads a store of its own on each call, so an edit that m_store holds but has not written cannot
// show up in the result.
std::string fileListing(const std::string& path) {
    ChipStore fresh;
    fresh.loadDatabase(path);
    return listing(fresh);
}

// Joins the rows with commas in the order shown, "" for an empty list. The converted text is
// dereferenced unchecked, so the list may hold only what fromQString() can convert.
std::string listText(const QListWidget* list) {
    std::string out;
    for (int row = 0; row < list->count(); ++row)
        out += (row ? "," : "") + *fromQString(list->item(row)->text());
    return out;
}

// "-" stands for no current item, which keeps that case apart from an item with an empty text.
std::string selected(const QListWidget* list) {
    return list->currentItem() ? *fromQString(list->currentItem()->text()) : std::string("-");
}

// Clears the field with real key events before typing, so an empty text is a valid argument and
// simply leaves the field blank. For an editable combo box pass its lineEdit().
void typeInto(QLineEdit* edit, const std::string& cp1251Text) {
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, toQString(cp1251Text));
}

// A cell that was never filled has no item, so one is made first; the table then owns it. The text
// is set directly, without opening a cell editor.
void setCell(QTableWidget* table, int row, int column, const std::string& cp1251Text) {
    if (!table->item(row, column)) table->setItem(row, column, new QTableWidgetItem);
    table->item(row, column)->setText(toQString(cp1251Text));
}

// Six chips in four groups, in file order. The tests that edit the database compare against this
// text, so a change to the starter file has to be made here too.
const std::string kStarterListing =
    "PIC12[PIC12F675] PIC16[PIC16F84A,PIC16F628A,PIC16F877A] PIC18[PIC18F452] "s + std::string("Сервис[Прошивка Brisel18]"_w);

}  // namespace

// Each test works on its own temporary copy of the database with its own store, owner and open
// editor, so no test depends on what another left behind.
class ChipDatabaseEditorTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest finds these two slots by name and runs them around each test function.
    void init();
    void cleanup();

    void opensOverADisabledOwnerAndPropertiesOverADisabledEditor();
    void parseDialogStagesThroughTheWindow();
    void addedChipReachesTheFileAndAFreshStore();
    void deleteThenCancelLeavesTheFileByteForByte();
    void deleteThenApplyDropsTheGroupOfItsLastChip();
    void shiftArrowOrderSurvivesARestart();
    void emptyDatabaseRefusesDeleteAndAddsFromNothing();
    void propertyMessagesBelongToTheDialog();
    void bothWindowsGoWithTheirOwner();

private:
    // The group has to come first: changing its row refills chipList, and the chip row counts
    // within the refilled list.
    void selectChip(int group, int chip) {
        m_editor->groupList->setCurrentRow(group);
        m_editor->chipList->setCurrentRow(chip);
    }
    // Returns while the dialog is still open, because the click does not wait for it to close. The
    // caller then types into it and presses a button.
    ChipPropertiesDialog& clickAdd() {
        QTest::mouseClick(m_editor->addButton, Qt::LeftButton);
        return m_editor->propertyDialog();
    }

    // Declared in order of dependence, each member after those it uses, so destruction in reverse
    // order would also take the editor before its owner and store.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::string m_base;
    std::unique_ptr<ChipStore> m_store;
    std::unique_ptr<QWidget> m_owner;
    RecordingMessages m_messages;
    std::unique_ptr<ChipDatabaseEditor> m_editor;
};

// If a check fails here, QtTest does not run the test function, so the tests can rely on a loaded
// store and an open editor.
void ChipDatabaseEditorTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_base = m_dir->filePath("DataChip.cfg").toStdString();
    // The store writes back to the path it loaded, so it must be given a copy, never the shared
    // data file. The directory is new, so copy_file() finds no existing target to fail on.
    std::filesystem::copy_file(std::string(BRISEL_DATA_DIR) + "/DataChip.cfg", m_base);
    m_store = std::make_unique<ChipStore>();
    QVERIFY(m_store->loadDatabase(m_base));
    m_owner = std::make_unique<QWidget>();
    m_owner->show();
    m_messages.shown.clear();
    m_editor = std::make_unique<ChipDatabaseEditor>(*m_store, m_messages, m_owner.get());
    m_editor->ShowEditor();
}

// The editor must go before its owner. Deleting an owner deletes its editor too, as
// bothWindowsGoWithTheirOwner() checks, and m_editor would then delete it a second time. The
// directory goes last and takes the database copy with it.
void ChipDatabaseEditorTest::cleanup() {
    m_editor.reset();
    m_owner.reset();
    m_store.reset();
    m_dir.reset();
}

// Takes one editor through opening, "Cancel" and "Ok" in the property dialog, and closing. At each
// step only the topmost window may be enabled.
void ChipDatabaseEditorTest::opensOverADisabledOwnerAndPropertiesOverADisabledEditor() {
    QCOMPARE(listText(m_editor->groupList), "PIC12,PIC16,PIC18,"s + std::string("Сервис"_w));
    QCOMPARE(selected(m_editor->groupList), "PIC12"s);
    QCOMPARE(selected(m_editor->chipList), "PIC12F675"s);
    QVERIFY(!m_owner->isEnabled());
    QVERIFY(m_editor->isEnabled());
    // Nothing is staged yet, so there is nothing to apply.
    QVERIFY(!m_editor->applyButton->isEnabled());

    m_editor->groupList->setCurrentRow(1);  // a click in the group list refreshes the chips
    QCOMPARE(listText(m_editor->chipList), "PIC16F84A,PIC16F628A,PIC16F877A"s);
    m_editor->chipList->setCurrentRow(1);
    QTest::mouseClick(m_editor->propertiesButton, Qt::LeftButton);
    ChipPropertiesDialog& dialog = m_editor->propertyDialog();
    QVERIFY(dialog.isVisible());
    QVERIFY(!m_editor->isEnabled());
    QCOMPARE(dialog.windowTitle(), toQString("Изменить параметры микросхемы"_w));
    // Group and chip name are what readChip() finds a record by, so they are locked while an
    // existing record is being modified.
    QVERIFY(!dialog.groupName->isEnabled() && !dialog.chipName->isEnabled());
    QCOMPARE(dialog.chipName->text(), QString("PIC16F628A"));
    // One entry for each type from 0 to 255, so the last index and its text agree. The next value,
    // 256, is refused in parseDialogStagesThroughTheWindow().
    QCOMPARE(dialog.programmingType->count(), 256);
    QCOMPARE(dialog.programmingType->itemText(255), QString("255"));
    QCOMPARE(dialog.groupName->count(), 4);

    QTest::mouseClick(dialog.cancelButton, Qt::LeftButton);  // "Отмена"
    QVERIFY(!dialog.isVisible());
    QVERIFY(m_editor->isEnabled());

    // "Ok" at once in modify mode rewrites the same record.
    const std::string before = readBytes(m_base);
    // The reference taken above still serves: the editor shows the same dialog object again.
    QTest::mouseClick(m_editor->propertiesButton, Qt::LeftButton);
    QTest::mouseClick(dialog.okButton, Qt::LeftButton);
    QVERIFY(m_messages.shown.empty());
    QVERIFY(!dialog.isVisible());
    QCOMPARE(readBytes(m_base) == before, true);
    QCOMPARE(selected(m_editor->chipList), "PIC16F628A"s);  // positions kept by RefreshLists

    m_editor->close();
    QVERIFY(m_owner->isEnabled());
}

// Each case starts from "Добавить" on PIC16F628A (a copy of it), changes
// what an operator would type and presses "Ok".
void ChipDatabaseEditorTest::parseDialogStagesThroughTheWindow() {
    // Builds the refusal for one page of the dialog, with the page's caption in double quotes
    // after the fixed text.
    const auto page = [](std::string_view caption) {
        return std::string("Неправильно предоствлены данные на странице "_w) + "\"" + std::string(caption) + "\"";
    };
    // An empty message means the record must be stored, and then check is called. Cases that
    // expect a refusal leave check empty, and calling an empty std::function would throw.
    struct Case {
        const char* name;
        std::function<void(ChipPropertiesDialog&)> type;
        std::string message;  // empty: stored
        std::function<void(const ChipRecord&)> check;
    };
    // All cases share one store, so a stored chip stays for those that follow and every stored
    // name has to be new. Cases aimed at a later field rename the chip, or the copy's own name
    // could bring the "already exists" refusal instead. The blank group keeps the name PIC16F628A
    // and still gets the group message, so that check comes before the one for duplicates.
    const Case cases[] = {
        {"three spaces as group", [](ChipPropertiesDialog& d) { typeInto(d.groupName->lineEdit(), "   "); },
         std::string("Неопределена группа для микросхемы"_w), {}},
        {"no chip name", [](ChipPropertiesDialog& d) { typeInto(d.chipName, ""); },
         std::string("Неопределено название микросхемы"_w), {}},
        {"type 256",
         [](ChipPropertiesDialog& d) { typeInto(d.chipName, "T256"); typeInto(d.programmingType->lineEdit(), "256"); },
         std::string("Неопределен тип программирования микросхемы"_w), {}},
        {"FFh as type",
         [](ChipPropertiesDialog& d) { typeInto(d.chipName, "SERVICE"); typeInto(d.programmingType->lineEdit(), "FFh"); }, "",
         [](const ChipRecord& r) { QCOMPARE(r.ProgType, 255); }},
        {"4000 against 4000h",
         [](ChipPropertiesDialog& d) {
             typeInto(d.chipName, "SIZES");
             // The same digits go into two size cells, once plain and once with the suffix, to
             // show that only the "h" changes the base.
             setCell(d.areaGrid, 1, 1, "4000");
             setCell(d.areaGrid, 4, 1, "4000h");
         },
         "",
         [](const ChipRecord& r) {
             // Without a suffix 4000 is decimal. With it, 4000h is 4 * 4096 = 16384.
             QCOMPARE(r.ProgSize, 4000u);
             QCOMPARE(r.DataSize, 16384u);
         }},
        {"data page", [](ChipPropertiesDialog& d) { typeInto(d.chipName, "D"); setCell(d.areaGrid, 2, 1, "10000h"); },
         page("Поля Данных"_w), {}},
        {"editor row with only column 3",
         [](ChipPropertiesDialog& d) { typeInto(d.chipName, "E"); setCell(d.editorGrid, 60, 3, "Osc"); },
         page("Ред. Конфигурации"_w), {}},
        {"parameter code without comment",
         [](ChipPropertiesDialog& d) { typeInto(d.chipName, "P"); setCell(d.parameterGrid, 9, 0, "1"); },
         page("Доп. Параметры"_w), {}},
        {"chip already in the database", [](ChipPropertiesDialog&) {},
         std::string("Сохранение не будет выполнено.\rВозможно указанная микросхема уже существует в БД."_w), {}},
    };
    for (const Case& c : cases) {
        // A failed check reports only its line, which is the same for all cases, so the log has to
        // name the case.
        qInfo("case: %s", c.name);
        // Selected anew each time, because a case that stored a chip may have moved the selection.
        // The name check below confirms that the copy is of PIC16F628A.
        selectChip(1, 1);
        ChipPropertiesDialog& dialog = clickAdd();
        QCOMPARE(dialog.windowTitle(), toQString("Добавить новую микросхему в БД"_w));
        QCOMPARE(dialog.chipName->text(), QString("PIC16F628A"));
        c.type(dialog);
        m_messages.shown.clear();
        QTest::mouseClick(dialog.okButton, Qt::LeftButton);
        if (!c.message.empty()) {
            // The size is checked first, since a failed QCOMPARE leaves the function before
            // shown[0] is read.
            QCOMPARE(m_messages.shown.size(), std::size_t{1});
            QCOMPARE(m_messages.shown[0].text, c.message);
            QVERIFY(dialog.isVisible());  // everything stays as typed
            // A refused dialog stays open over a disabled editor, so it is closed here before the
            // next case clicks "Add".
            QTest::mouseClick(dialog.cancelButton, Qt::LeftButton);
            continue;
        }
        QVERIFY(m_messages.shown.empty());
        QVERIFY(!dialog.isVisible());
        ChipRecord stored;
        // The hidden dialog keeps its texts, so the name just stored can still be read from it.
        const std::string chip = *fromQString(dialog.chipName->text());
        QCOMPARE(m_store->readChip("PIC16", chip, stored), ChipStore::Outcome::kTrue);
        // A failed QCOMPARE inside check returns from the lambda only. The test is marked as
        // failed, but the loop goes on to the next case.
        c.check(stored);
    }
}

// "Ok" in add mode writes to the file at once, with no "Apply" needed. The new group comes last,
// after the four existing ones.
void ChipDatabaseEditorTest::addedChipReachesTheFileAndAFreshStore() {
    ChipPropertiesDialog& dialog = clickAdd();
    typeInto(dialog.groupName->lineEdit(), "PIC10");
    typeInto(dialog.chipName, "PIC10F200");
    QTest::mouseClick(dialog.okButton, Qt::LeftButton);
    QVERIFY(m_messages.shown.empty());
    QCOMPARE(fileListing(m_base), kStarterListing + " PIC10[PIC10F200]");
    QCOMPARE(listText(m_editor->groupList), "PIC12,PIC16,PIC18,"s + std::string("Сервис"_w) + ",PIC10");
    QVERIFY(!m_editor->applyButton->isEnabled());  // the file already holds it
    ChipRecord copy, original;
    QCOMPARE(m_store->readChip("PIC10", "PIC10F200", copy), ChipStore::Outcome::kTrue);
    QCOMPARE(m_store->readChip("PIC12", "PIC12F675", original), ChipStore::Outcome::kTrue);
    QCOMPARE(copy.ProgSize, original.ProgSize);  // "Добавить" started from the selected chip
}

// A delete changes only the lists and the store in memory. "Cancel" has to bring both back, while
// the file is never touched.
void ChipDatabaseEditorTest::deleteThenCancelLeavesTheFileByteForByte() {
    const std::string before = readBytes(m_base);
    selectChip(1, 1);
    QTest::mouseClick(m_editor->deleteButton, Qt::LeftButton);
    QCOMPARE(listText(m_editor->chipList), "PIC16F84A,PIC16F877A"s);
    // Row 1 stays selected, and the chip that moved up into it is now the current one.
    QCOMPARE(selected(m_editor->chipList), "PIC16F877A"s);
    QVERIFY(m_editor->applyButton->isEnabled());
    QTest::mouseClick(m_editor->cancelButton, Qt::LeftButton);
    QVERIFY(!m_editor->isVisible());
    QVERIFY(m_owner->isEnabled());
    QVERIFY(readBytes(m_base) == before);
    QCOMPARE(listing(*m_store), kStarterListing);
    // The lists are refilled even though the window is already hidden, so the next opening starts
    // from the restored store.
    QCOMPARE(listText(m_editor->chipList), "PIC16F84A,PIC16F628A,PIC16F877A"s);
}

void ChipDatabaseEditorTest::deleteThenApplyDropsTheGroupOfItsLastChip() {
    selectChip(2, 0);  // PIC18F452, alone in its group
    QTest::mouseClick(m_editor->deleteButton, Qt::LeftButton);
    QCOMPARE(listText(m_editor->groupList), "PIC12,PIC16,"s + std::string("Сервис"_w));
    // The group was at row 2. With it gone the last group moves up into that row and becomes
    // current.
    QCOMPARE(selected(m_editor->groupList), std::string("Сервис"_w));
    QTest::mouseClick(m_editor->applyButton, Qt::LeftButton);
    QVERIFY(!m_editor->applyButton->isEnabled());
    QCOMPARE(fileListing(m_base),
             "PIC12[PIC12F675] PIC16[PIC16F84A,PIC16F628A,PIC16F877A] "s + std::string("Сервис[Прошивка Brisel18]"_w));
    // Six records less one. The size is an exact multiple, so the file holds nothing besides the
    // records, and a group exists only through its chips.
    QCOMPARE(std::filesystem::file_size(m_base), std::uintmax_t{5 * ChipRecord::kSize});
}

// Reorders groups and chips in memory, then checks that "Apply" writes that order and that a fresh
// store and editor read it back.
void ChipDatabaseEditorTest::shiftArrowOrderSurvivesARestart() {
    selectChip(1, 0);
    QTest::keyClick(m_editor->groupList, Qt::Key_Up, Qt::ShiftModifier);  // PIC16 first
    QCOMPARE(selected(m_editor->groupList), "PIC16"s);
    QVERIFY(m_editor->applyButton->isEnabled());
    QTest::keyClick(m_editor->groupList, Qt::Key_Up, Qt::ShiftModifier);  // already first: no change
    // PIC16 is at the top, so the selection has nowhere to go. It must stay on PIC16, because the
    // chip steps below work on that group's list.
    QTest::keyClick(m_editor->groupList, Qt::Key_Up);  // without Shift only the selection moves
    QCOMPARE(listText(m_editor->groupList), "PIC16,PIC12,PIC18,"s + std::string("Сервис"_w));

    m_editor->chipList->setCurrentRow(0);
    QTest::keyClick(m_editor->chipList, Qt::Key_Down, Qt::ShiftModifier);
    // The chip moves one place per key: 84A,628A,877A becomes 628A,84A,877A and then
    // 628A,877A,84A. The selection travels with it, which lets the next key move the same chip.
    QTest::keyClick(m_editor->chipList, Qt::Key_Down, Qt::ShiftModifier);  // PIC16F84A last
    QTest::keyClick(m_editor->chipList, Qt::Key_Down, Qt::ShiftModifier);  // already last
    QCOMPARE(listText(m_editor->chipList), "PIC16F628A,PIC16F877A,PIC16F84A"s);
    QCOMPARE(selected(m_editor->chipList), "PIC16F84A"s);

    m_editor->groupList->setCurrentRow(3);
    QTest::keyClick(m_editor->groupList, Qt::Key_Up, Qt::ShiftModifier);  // Сервис before PIC18
    QCOMPARE(selected(m_editor->groupList), std::string("Сервис"_w));
    QCOMPARE(fileListing(m_base), kStarterListing);  // nothing written before "Применить"

    QTest::mouseClick(m_editor->applyButton, Qt::LeftButton);
    const std::string expected = "PIC16[PIC16F628A,PIC16F877A,PIC16F84A] PIC12[PIC12F675] "s +
                                 std::string("Сервис[Прошивка Brisel18]"_w) + " PIC18[PIC18F452]";
    QCOMPARE(fileListing(m_base), expected);
    // The next run's editor shows the same order.
    ChipStore restarted;
    QVERIFY(restarted.loadDatabase(m_base));
    // ShowEditor() is not called: the constructor already fills both lists and selects the first
    // group, here PIC16.
    ChipDatabaseEditor again(restarted, m_messages, nullptr);
    QCOMPARE(listText(again.groupList), "PIC16,PIC12,"s + std::string("Сервис"_w) + ",PIC18");
    QCOMPARE(listText(again.chipList), "PIC16F628A,PIC16F877A,PIC16F84A"s);
}

void ChipDatabaseEditorTest::emptyDatabaseRefusesDeleteAndAddsFromNothing() {
    { std::ofstream(m_base, std::ios::binary | std::ios::trunc); }
    // The block above closes the stream, so the file is already cut to zero bytes when it is
    // loaded. An empty file is a valid database without groups.
    ChipStore empty;
    QVERIFY(empty.loadDatabase(m_base));
    ChipDatabaseEditor editor(empty, m_messages, nullptr);
    editor.ShowEditor();
    QCOMPARE(editor.groupList->count(), 0);
    QTest::mouseClick(editor.deleteButton, Qt::LeftButton);
    QCOMPARE(m_messages.shown.size(), std::size_t{1});
    QCOMPARE(m_messages.shown[0].title, OperatorMessages::Title::kMessage);
    QCOMPARE(m_messages.shown[0].text, std::string("Отказано в выполнении. Нет выбранной микросхемы."_w));

    QTest::mouseClick(editor.addButton, Qt::LeftButton);
    ChipPropertiesDialog& dialog = editor.propertyDialog();
    // With no chip selected there is nothing to copy, so the dialog shows the texts of a default
    // ChipRecord.
    QCOMPARE(dialog.dialogTexts(), FillDialog(ChipRecord{}));
    // Group and name are all that has to be typed; the other default texts pass the dialog's
    // checks as they are.
    typeInto(dialog.groupName->lineEdit(), "G");
    typeInto(dialog.chipName, "C");
    QTest::mouseClick(dialog.okButton, Qt::LeftButton);
    QCOMPARE(listText(editor.groupList), "G"s);
    QCOMPARE(listText(editor.chipList), "C"s);
    QCOMPARE(std::filesystem::file_size(m_base), std::uintmax_t{ChipRecord::kSize});
}

// With the program's own boxes: a refusal of the property dialog opens over
// it (not over the disabled editor or main window below), and the keyboard
// goes back to the dialog, then, once it closes, to the editor.
void ChipDatabaseEditorTest::propertyMessagesBelongToTheDialog() {
    // The editor from init() has disabled m_owner. Closing it enables the owner again before a
    // second editor opens over it.
    m_editor->close();
    QtOperatorMessages real(m_owner.get());
    ChipDatabaseEditor editor(*m_store, real, m_owner.get());
    editor.ShowEditor();
    QTest::mouseClick(editor.addButton, Qt::LeftButton);
    ChipPropertiesDialog& dialog = editor.propertyDialog();
    // Has to exist before the click, because its record of the box is read as soon as the click
    // returns.
    MessageBoxWatch boxes;
    QTest::mouseClick(dialog.okButton, Qt::LeftButton);
    QCOMPARE(boxes.seen.size(), std::size_t{1});
    // "Добавить" starts from the selected chip, which exists already.
    QVERIFY(boxes.seen[0].text.startsWith(toQString("Сохранение не будет выполнено."_w)));
    QVERIFY(boxes.belongsTo(0, &dialog));
    // The window system may hand over activation a little later, so the check is repeated until it
    // holds or times out.
    QTRY_COMPARE(QApplication::activeWindow(), &dialog);
    QTest::mouseClick(dialog.cancelButton, Qt::LeftButton);
    QTRY_COMPARE(QApplication::activeWindow(), &editor);
    editor.close();
}

// Neither window has a Qt parent (each disables the one that opens it);
// both go when the editor's owner goes.
void ChipDatabaseEditorTest::bothWindowsGoWithTheirOwner() {
    // A plain pointer, because the test deletes the owner itself. The QPointers below turn null
    // once their objects are destroyed, so they can be checked afterwards.
    auto* owner = new QWidget;
    QPointer<ChipDatabaseEditor> editor = new ChipDatabaseEditor(*m_store, m_messages, owner);
    QPointer<ChipPropertiesDialog> properties = &editor->propertyDialog();
    QVERIFY(editor->parent() == nullptr && properties->parent() == nullptr);
    delete owner;
    QVERIFY(editor.isNull());
    QVERIFY(properties.isNull());
}

// Supplies a main() with a QApplication, which widgets need. The .moc include below is required
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(ChipDatabaseEditorTest)
#include "chipdatabaseeditor_test.moc"
