// The identifier and signature windows as an operator meets them: every
// gesture that edits a word in the identifier window leaves the signature,
// what the chip answered, as it was.

#include "app/areawindows/areawindow.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <memory>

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
    // An editable view opens its cell editor for it, and holds this first
    // word after it.
    bool opensEditor;
    std::uint16_t firstWord;
};

const Gesture kGestures[] = {
    {"F2", [](HexGridTable* t) { QTest::keyClick(t, Qt::Key_F2); }, true, 0x3FFF},
    {"Enter", [](HexGridTable* t) { QTest::keyClick(t, Qt::Key_Return); }, true, 0x3FFF},
    {"typing", [](HexGridTable* t) { QTest::keyClicks(t, QStringLiteral("1234")); }, true, 0x1234},
    {"double click",
     [](HexGridTable* t) { QTest::mouseDClick(t, Qt::LeftButton, {}, t->cellRect(1, 1).center()); }, true, 0x3FFF},
    {"paste",
     [](HexGridTable* t) {
         QApplication::clipboard()->setText(QStringLiteral("1234"));
         QTest::keyClick(t, Qt::Key_V, Qt::ControlModifier);
     },
     false, 0x3FFF},
    {"Delete", [](HexGridTable* t) { QTest::keyClick(t, Qt::Key_Delete); }, false, 0x3FFF},
};

struct WindowKind {
    const char* name;
    std::function<std::unique_ptr<AreaWindow>(AreaImage&)> make;
    bool editable;
};

const WindowKind kWindows[] = {
    {"signature", [](AreaImage& area) { return std::make_unique<SignatureWindow>(area); }, false},
    {"identifier", [](AreaImage& area) { return std::make_unique<IdentifierWindow>(area); }, true},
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
    void onlyTheIdentifierTakesAnEdit() {
        for (const WindowKind& kind : kWindows) {
            for (const Gesture& gesture : kGestures) {
                const QByteArray name = QByteArray(kind.name) + ", " + gesture.name;
                const auto area = blankArea();
                const std::unique_ptr<AreaWindow> window = kind.make(*area);
                QVERIFY2(showFocused(*window), name);
                HexGridTable* table = window->view()->table();
                gesture.act(table);
                QVERIFY2((table->cellEditor() != nullptr) == (kind.editable && gesture.opensEditor), name);
                QVERIFY2(area->image().data()[0] == (kind.editable ? gesture.firstWord : 0x3FFF), name);
                for (int j = 1; j < area->count(); ++j) QCOMPARE(area->image().data()[j], 0x3FFF);
            }
        }
    }

    // A read-only view is still one to page through.
    void theSignatureStillMoves() {
        const auto area = blankArea();
        SignatureWindow window(*area);
        QVERIFY(showFocused(window));
        QTest::keyClick(window.view()->table(), Qt::Key_Right);
        QCOMPARE(window.view()->geometry().currentColumn(), 2);
    }
};

QTEST_MAIN(AreaWindowTest)
#include "areawindow_test.moc"
