#include "app/views/areaview.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include "app/views/hexgridtable.h"

namespace {
// A table of 17 fully visible data rows: border, header row and 17 rows of
// 16 pixels, with a few pixels of the next row showing.
constexpr int kTableHeightFor17Rows = 2 + 16 + 17 * 16 + 8;

// A view with the area it shows, which, as a base, is made before the view
// and goes after it.
struct AreaModel {
    AreaImage model;
};
struct ModelView : AreaModel, AreaView {
    ModelView() : AreaView(model) {}
};
}  // namespace

class AreaViewTest : public QObject {
    Q_OBJECT

    // A shown view of `size` words with 17 rows on screen, focus on the table.
    std::unique_ptr<ModelView> makeView(std::int32_t size, std::uint16_t mask) {
        auto view = std::make_unique<ModelView>();
        view->setTitle(QStringLiteral(" Программная область: "));
        view->area().setArea(0, size, mask);
        view->show();
        const int chrome = view->height() - view->table()->height();
        view->resize(view->width(), kTableHeightFor17Rows + chrome);
        if (!QTest::qWaitForWindowExposed(view.get())) return nullptr;
        view->activateWindow();
        view->table()->setFocus();
        return view;
    }

    // True when some pixel of the cell has a strong red, as red text does.
    static bool hasRedText(HexGridTable* table, int row, int column) {
        const QImage shot = table->grab().toImage();
        const QRect cell = table->cellRect(row, column);
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x) {
                const QColor px = shot.pixelColor(x, y);
                if (px.red() > 200 && px.green() < 80 && px.blue() < 80) return true;
            }
        return false;
    }

    static void press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(target, key, modifiers);
    }

private slots:
    void pagingStopsAtTheEndsOfAn8192WordArea() {
        auto view = makeView(8192, 0x3FFF);
        QVERIFY(view);
        const HexViewGeometry& g = view->geometry();
        QCOMPARE(g.visibleRows(), 17);
        QCOMPARE(view->scrollBar()->maximum(), 1008);
        QCOMPARE(view->scrollBar()->pageStep(), 16);

        view->scrollBar()->setValue(1000);
        QCOMPARE(g.position(), 1000);
        QVERIFY(view->table()->hasFocus());
        press(view->table(), Qt::Key_PageDown);
        QCOMPARE(g.position(), 1008);
        QCOMPARE(view->scrollBar()->value(), 1008);
        QCOMPARE(g.currentRow(), 17);
        QCOMPARE(g.currentColumn(), 8);
        press(view->table(), Qt::Key_PageDown);
        QCOMPARE(g.position(), 1008);
        press(view->table(), Qt::Key_Down);
        QCOMPARE(g.position(), 1008);

        view->scrollBar()->setValue(10);
        press(view->table(), Qt::Key_PageUp);
        QCOMPARE(g.position(), 0);
        QCOMPARE(g.currentRow(), 1);

        press(view->table(), Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(view->scrollBar()->value(), 1008);
        press(view->table(), Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(view->scrollBar()->value(), 0);
        // Up at the top row of the first page stays; Down walks to row 17
        // and then scrolls.
        press(view->table(), Qt::Key_Up);
        QCOMPARE(g.position(), 0);
        for (int i = 0; i < 17; ++i) press(view->table(), Qt::Key_Down);
        QCOMPARE(g.currentRow(), 17);
        QCOMPARE(g.position(), 1);
    }

    void aFourWordAreaDoesNotScroll() {
        auto view = makeView(4, 0x3FFF);
        QVERIFY(view);
        QCOMPARE(view->scrollBar()->maximum(), 0);
        press(view->table(), Qt::Key_PageDown);
        QCOMPARE(view->geometry().position(), 0);
        QCOMPARE(view->geometry().wordAt(1, 5), -1);
    }

    void switchingFormatKeepsTheFirstShownWordAndResizesTheView() {
        auto view = makeView(0x10000, 0x3FFF);
        QVERIFY(view);
        view->scrollBar()->setValue(0x20);
        QCOMPARE(view->geometry().firstWord(), 0x100);
        const int narrow = view->width();
        view->setDisplayFormat(1);
        QCOMPARE(view->scrollBar()->value(), 0x10);
        QCOMPARE(view->geometry().firstWord(), 0x100);
        QCOMPARE(view->width(), HexGridTable::gridWidth(1) + 25);
        QCOMPARE(narrow, HexGridTable::gridWidth(0) + 25);
        view->setDisplayFormat(0);
        QCOMPARE(view->scrollBar()->value(), 0x20);

        // A taller view re-lays out and still starts at the same word.
        view->resize(view->width(), view->height() + 160);
        QCOMPARE(view->geometry().visibleRows(), 27);
        QCOMPARE(view->geometry().firstWord(), 0x100);
    }

    void typedWordsAreClampedAndShownRed() {
        struct Case {
            const char* name;
            std::uint16_t mask;
            const char* typed;
            std::uint16_t stored;
            const char* shown;
        };
        const Case cases[] = {
            {"14-bit FFFF", 0x3FFF, "FFFF", 0x3FFF, "3FFF"},
            {"14-bit not hex", 0x3FFF, "12g", 0x3FFF, "3FFF"},
            {"14-bit in range", 0x3FFF, "1a2b", 0x1A2B, "1A2B"},
            {"8-bit 0100", 0x00FF, "0100", 0x0000, "0000"},
        };
        for (const Case& c : cases) {
            auto view = makeView(8192, c.mask);
            QVERIFY2(view, c.name);
            HexGridTable* table = view->table();
            // A loaded word, so that image and reference agree before typing.
            bool inside = false;
            QVERIFY(view->area().placeWords("0000090055", inside));
            QVERIFY(!hasRedText(table, 2, 2));
            press(table, Qt::Key_Right);
            press(table, Qt::Key_Down);  // word 9
            QTest::keyClicks(table, c.typed);
            QLineEdit* editor = table->cellEditor();
            QVERIFY2(editor != nullptr, c.name);
            QCOMPARE(editor->text(), QString::fromLatin1(c.shown));
            const AreaImage& area = view->area();
            QCOMPARE(area.image().data()[9], c.stored);
            QCOMPARE(area.reference().data()[9], 0x0055);
            press(editor, Qt::Key_Return);
            QVERIFY(table->cellEditor() == nullptr);
            QVERIFY(table->hasFocus());

            // The focused cell keeps its own colours; away from it the word is red.
            QVERIFY2(!hasRedText(table, 2, 2), c.name);
            press(table, Qt::Key_Down);
            QVERIFY2(hasRedText(table, 2, 2), c.name);
            QVERIFY(view->area().acceptImage());
            QVERIFY2(!hasRedText(table, 2, 2), c.name);
        }
    }

    void pagingKeysCloseTheEditorAndMoveOneRow() {
        auto view = makeView(8192, 0x3FFF);
        QVERIFY(view);
        HexGridTable* table = view->table();
        press(table, Qt::Key_F2);
        QLineEdit* editor = table->cellEditor();
        QVERIFY(editor != nullptr);
        press(editor, Qt::Key_End, Qt::ControlModifier);
        QVERIFY(table->cellEditor() != nullptr);
        QCOMPARE(view->geometry().position(), 0);
        press(editor, Qt::Key_PageDown);
        QVERIFY(table->cellEditor() == nullptr);
        QCOMPARE(view->geometry().currentRow(), 2);
        QCOMPARE(view->geometry().position(), 0);
    }
};

QTEST_MAIN(AreaViewTest)
#include "areaview_test.moc"
