// The identifier and signature windows as an operator meets them: every
// gesture that edits a word in the identifier window leaves the signature,
// what the chip answered, as it was.

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <memory>

#include "app/areawindows/areawindow.h"
#include "app/views/areaview.h"
#include "app/views/hexgridtable.h"
#include "image/areaimage.h"

namespace {
// A blank area of four 14-bit words, as both windows show after a chip is chosen.
std::unique_ptr<AreaImage> blankArea() {
    auto area = std::make_unique<AreaImage>();
    area->setArea(0x2000, 4, 0x3FFF);
    return area;
}

struct Gesture {
    const char* name;
    std::function<void(HexGridTable*)> act;
    // An editable view opens its cell editor for it.
    bool opensEditor;
};

const Gesture kGestures[] = {
    {"F2", [](HexGridTable* t) { QTest::keyClick(t, Qt::Key_F2); }, true},
    {"Enter", [](HexGridTable* t) { QTest::keyClick(t, Qt::Key_Return); }, true},
    {"typing", [](HexGridTable* t) { QTest::keyClicks(t, QStringLiteral("1234")); }, true},
    {"double click",
     [](HexGridTable* t) { QTest::mouseDClick(t, Qt::LeftButton, {}, t->cellRect(1, 1).center()); }, true},
    {"paste",
     [](HexGridTable* t) {
         QApplication::clipboard()->setText(QStringLiteral("1234"));
         QTest::keyClick(t, Qt::Key_V, Qt::ControlModifier);
     },
     false},
    {"Delete", [](HexGridTable* t) { QTest::keyClick(t, Qt::Key_Delete); }, false},
};

// The window shown, its table focused on the first word; false when it
// never showed.
bool showFocused(AreaWindow& window) {
    window.showArea();
    if (!QTest::qWaitForWindowExposed(&window)) return false;
    window.view()->table()->setFocus();
    return window.view()->table()->hasFocus();
}
}  // namespace

class AreaWindowTest : public QObject {
    Q_OBJECT
private slots:
    void theSignatureTakesNoEdit() {
        for (const Gesture& gesture : kGestures) {
            const auto area = blankArea();
            SignatureWindow window(*area);
            QVERIFY2(showFocused(window), gesture.name);
            HexGridTable* table = window.view()->table();
            gesture.act(table);
            QVERIFY2(table->cellEditor() == nullptr, gesture.name);
            for (int j = 0; j < area->count(); ++j) QCOMPARE(area->image().data()[j], 0x3FFF);
            // Still a view to page through.
            QTest::keyClick(table, Qt::Key_Right);
            QCOMPARE(window.view()->geometry().currentColumn(), 2);
        }
    }

    void theIdentifierStaysEditable() {
        for (const Gesture& gesture : kGestures) {
            const auto area = blankArea();
            IdentifierWindow window(*area);
            QVERIFY2(showFocused(window), gesture.name);
            HexGridTable* table = window.view()->table();
            gesture.act(table);
            QVERIFY2((table->cellEditor() != nullptr) == gesture.opensEditor, gesture.name);
        }
        const auto area = blankArea();
        IdentifierWindow window(*area);
        QVERIFY(showFocused(window));
        QTest::keyClicks(window.view()->table(), QStringLiteral("1234"));
        QCOMPARE(area->image().data()[0], 0x1234);
    }
};

QTEST_MAIN(AreaWindowTest)
#include "areawindow_test.moc"
