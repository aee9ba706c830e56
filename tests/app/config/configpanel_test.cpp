/*
 * Drives a configuration panel with mouse and keyboard and checks that the rows and the model
 * behind them stay in step. Each test builds its own panel over two 14-bit words, then edits
 * through a word's edit box or a field's option list. An edit on either side goes into the model's
 * word, and both the word rows and the field rows show the result. Page 0 shows the words, page 1
 * the fields that have options. The panel must be on screen before rows are checked or clicked,
 * because a row in a hidden window does not count as visible.
 */
#include "app/config/configpanel.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

#include "app/config/configfieldrow.h"
#include "app/config/configwordrow.h"

namespace {
// Each line gives a field number, a word address, a 16-character bit pattern from bit 15 down, the
// field's name and an option. X marks a bit the option leaves alone. Word 3FF8 ends in 000, which
// selects LP and, through bit 2, WDT Off. There is no F02, so field row 2 stays unused.
const std::vector<std::string> kLines = {
    "F00=002007-XXXXXXXXXXXXX011-Osc-RC",
    "F00=002007-XXXXXXXXXXXXX000-Osc-LP",
    "F01=002007-XXXXXXXXXXXXX1XX-WDT-On",
    "F01=002007-XXXXXXXXXXXXX0XX-WDT-Off",
    "F03=002008-XXXXXXXXXXXXXXX1-BOR-On",
    "F03=002008-XXXXXXXXXXXXXXX0-BOR-Off",
};

// A panel with the grid it shows, which, as a base, is made before the
// panel and goes after it.
struct GridModel {
    ConfigGrid words;
};
struct GridPanel : GridModel, ConfigPanel {
    GridPanel() : ConfigPanel(words) {}
};

int visibleRows(const QList<TableRow*>& rows) {
    int n = 0;
    for (const TableRow* row : rows) n += row->isVisible() ? 1 : 0;
    return n;
}
}  // namespace

class ConfigPanelTest : public QObject {
    Q_OBJECT

    std::unique_ptr<GridPanel> makeGrid() {
        // Returns null when the window never appears or the model refuses the lines, so callers
        // have to check the result first.
        auto grid = std::make_unique<GridPanel>();
        grid->resize(300, 200);
        grid->show();
        if (!QTest::qWaitForWindowExposed(grid.get())) return nullptr;
        // Two words from address 2007h, each limited to the 14 bits of 3FFFh.
        if (!grid->model().setUp(0x2007, 2, kLines, 0x3FFF)) return nullptr;
        return grid;
    }

    // Includes the rows that are hidden or unused, word rows first.
    QList<TableRow*> allRows(const ConfigPanel& grid) {
        QList<TableRow*> rows;
        for (int i = 0; i < ConfigGrid::kMaxWords; ++i) rows << grid.wordRow(i);
        for (int n = 0; n < ConfigGrid::kFieldCount; ++n) rows << grid.fieldRow(n);
        return rows;
    }

    // Clicks the row's strip and types into the edit box it opens.
    static QLineEdit* openWord(ConfigWordRow* row) {
        // The click goes to the viewport, since that is the part of a header view that receives
        // mouse events. Null means that no edit box opened.
        QTest::mouseClick(row->header()->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
        return row->editBox()->isVisible() ? row->editBox() : nullptr;
    }

private slots:
    void pagesShowWordsOrFieldsWithOptions() {
        auto grid = makeGrid();
        QVERIFY(grid);
        const QList<TableRow*> rows = allRows(*grid);
        QCOMPARE(visibleRows(rows), 2);
        QCOMPARE(grid->wordRow(1)->caption(), QStringLiteral("002008"));
        QCOMPARE(grid->wordRow(1)->valueText(), QStringLiteral("3FFF"));
        QCOMPARE(grid->widget()->height(), 2 * 24);

        // Page 5 does not exist, so the panel goes to the last page, 1.
        grid->setPage(5);
        QCOMPARE(grid->page(), 1);
        QCOMPARE(visibleRows(rows), 3);
        QVERIFY(grid->fieldRow(3)->isVisible());
        QVERIFY(!grid->fieldRow(2)->isVisible());
        // Hidden row 2 takes up no space: row 3 is the third visible row and starts at 2 * 24 =
        // 48.
        QCOMPARE(grid->fieldRow(3)->y(), 2 * 24);
        QCOMPARE(grid->fieldRow(1)->caption(), QStringLiteral("WDT"));
        QCOMPARE(grid->fieldRow(1)->valueText(), QStringLiteral("On"));
        // The word is 3FFF, whose low bits 111 match neither 011 nor 000, so no option is shown.
        QCOMPARE(grid->fieldRow(0)->valueText(), QString());
        // A narrow panel may clip the option; the tool tip has it whole.
        QCOMPARE(grid->fieldRow(1)->toolTip(), QStringLiteral("WDT: On"));
    }

    void theWordEditorTakesHexDigitsOnly() {
        auto grid = makeGrid();
        QVERIFY(grid);
        ConfigWordRow* row = grid->wordRow(1);
        QLineEdit* box = openWord(row);
        QVERIFY(box != nullptr);
        QVERIFY(box->hasFocus());
        box->selectAll();
        // The "g" is dropped and "1a" is put in upper case. The model follows each key, with no
        // Enter needed.
        QTest::keyClicks(box, "g1a");
        QCOMPARE(box->text(), QStringLiteral("1A"));
        QCOMPARE(grid->model().word(1), 0x001A);
        // A fifth digit pushes the first out (1A345 -> A345), and a word
        // above the 14-bit mask is cut to it at once (A345 -> 2345).
        QTest::keyClicks(box, "-345");
        QCOMPARE(box->text(), QStringLiteral("2345"));
        QCOMPARE(grid->model().word(1), 0x2345);
        QCOMPARE(row->valueText(), QStringLiteral("2345"));
        QTest::keyClick(box, Qt::Key_Backspace);
        QCOMPARE(box->text(), QStringLiteral("234"));
        // The box shows what was typed without padding, while the model reads it as a number,
        // 0234h.
        QCOMPARE(grid->model().word(1), 0x0234);
    }

    void typingFFFFIntoA14BitWordShows3FFFAndReselectsFields() {
        auto grid = makeGrid();
        QVERIFY(grid);
        QLineEdit* box = openWord(grid->wordRow(0));
        QVERIFY(box != nullptr);
        box->selectAll();
        QTest::keyClicks(box, "3ff8");
        // The low bits 000 select LP, and bit 2, which is one of them, also turns WDT off.
        QCOMPARE(grid->fieldRow(0)->valueText(), QStringLiteral("LP"));
        QCOMPARE(grid->fieldRow(1)->valueText(), QStringLiteral("Off"));
        box->selectAll();
        QTest::keyClicks(box, "FFFF");
        QCOMPARE(grid->model().word(0), 0x3FFF);
        QCOMPARE(box->text(), QStringLiteral("3FFF"));
        QCOMPARE(grid->fieldRow(1)->valueText(), QStringLiteral("On"));
    }

    void choosingAnOptionRewritesOnlyItsBits() {
        auto grid = makeGrid();
        QVERIFY(grid);
        bool outside = false;
        // The first six digits are the address, 002007, and the last four the word, 1230.
        QVERIFY(grid->model().placeWords("0020071230", outside));
        QCOMPARE(grid->wordRow(0)->valueText(), QStringLiteral("1230"));
        grid->setPage(1);
        ConfigFieldRow* osc = grid->fieldRow(0);
        QCOMPARE(osc->valueText(), QStringLiteral("LP"));
        QTest::mouseClick(osc->header()->viewport(), Qt::LeftButton, {}, QPoint(150, 10));
        QVERIFY(osc->comboBox()->isVisible());
        // The options are listed in the order of kLines, so RC is just above LP.
        QTest::keyClick(osc->comboBox(), Qt::Key_Up);  // LP -> RC
        QCOMPARE(osc->valueText(), QStringLiteral("RC"));
        // RC sets the low three bits to 011, so 1230 becomes 1233 and the other thirteen bits
        // stay.
        QCOMPARE(grid->model().word(0), 0x1233);
        QCOMPARE(grid->model().word(1), 0x3FFF);
        grid->setPage(0);
        QCOMPARE(grid->wordRow(0)->valueText(), QStringLiteral("1233"));
    }

    // A double-click on a field, as the window system delivers it (press,
    // release, then a second press that the first has put over the editor),
    // opens the list of options; the editor stays.
    void doubleClickingAFieldOpensItsList() {
        auto grid = makeGrid();
        QVERIFY(grid);
        grid->setPage(1);
        ConfigFieldRow* osc = grid->fieldRow(0);
        // The clicks go to the top-level window, which leaves Qt to choose the widget under each
        // press. The point therefore has to be in the panel's coordinates.
        const QPoint value = osc->header()->viewport()->mapTo(grid.get(), QPoint(150, 10));
        QTest::mouseDClick(grid->windowHandle(), Qt::LeftButton, {}, value);
        QTRY_VERIFY(osc->comboBox()->view()->isVisible());
        QVERIFY(osc->comboBox()->isVisible());
        // Closing the list must not close the editor with it.
        osc->comboBox()->hidePopup();
        QVERIFY(osc->comboBox()->isVisible());
    }

    void resizingOneCaptionResizesAll() {
        auto grid = makeGrid();
        QVERIFY(grid);
        grid->wordRow(0)->header()->resizeSection(0, 140);
        // Rows on the page not shown have to follow too, or the columns would jump when the page
        // changes.
        for (TableRow* row : allRows(*grid)) QCOMPARE(row->headerWidth(), 140);
        ConfigWordRow* row = grid->wordRow(0);
        // One pixel is left free after the 140 of the caption, so the box starts at 141 and is
        // that pixel narrower than the rest of the row.
        QCOMPARE(row->editBox()->geometry().left(), 141);
        QCOMPARE(row->editBox()->width(), row->width() - 140 - 1);
    }
};

QTEST_MAIN(ConfigPanelTest)
#include "configpanel_test.moc"
