// The chip selection dialog as an operator uses it on the imported library
// (hundreds of chips): the filter field narrows every group's list, Enter
// picks a lone match or the highlighted one of several as "Ok" would, and
// with the field empty the lists are the database's own.

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/chipselect/chipselectiondialog.h"
#include "chipdb/chipstore.h"
#include "qt/qtext.h"
#include "session/staterecord.h"
#include "text/operatormessages.h"

namespace {
class NoMessages : public OperatorMessages {
public:
    void inform(Title, std::string_view) override { ++shown; }
    bool confirm(Title, std::string_view) override { return ++shown, true; }
    int shown = 0;
};

QStringList items(const QListWidget* list) {
    QStringList names;
    for (int row = 0; row < list->count(); ++row) names << list->item(row)->text();
    return names;
}
}  // namespace

class ChipSelectionDialogTest : public QObject {
    Q_OBJECT

    ChipStore m_store;
    OperatorSettings m_settings;
    NoMessages m_messages;

    // Runs the dialog; operate acts on it once it is open, and must end it.
    bool select(ChipSelectionDialog& dialog, ChipRecord& chosen, const std::function<void()>& operate) {
        QTimer::singleShot(0, &dialog, operate);
        return dialog.SelectChip(nullptr, chosen);
    }

    int groupIndex(const char* name) {
        for (int g = 0; g < m_store.groupCount(); ++g)
            if (m_store.groupName(g) == name) return g;
        return -1;
    }

private slots:
    void initTestCase() { QVERIFY(m_store.loadDatabase(BRISEL_DATA_DIR "/imported/DataChip.cfg")); }
    void init() { m_settings = OperatorSettings{}; }

    void typingNarrowsEveryGroupAndEnterPicksTheLoneMatch() {
        ChipSelectionDialog dialog(m_store, m_settings, m_messages);
        ChipRecord chosen;
        const int pic16 = groupIndex("PIC16");
        QStringList narrowed;
        int groupShown = -1;
        bool stillOpen = false;
        QStringList unfiltered;
        QStringList otherGroup{QStringLiteral("not looked at")};
        const bool picked = select(dialog, chosen, [&] {
            QTest::keyClicks(dialog.filterEdit, QStringLiteral("877"));
            groupShown = dialog.groupChoice->currentIndex();
            narrowed = items(dialog.chipList);
            const int pic12 = groupIndex("PIC12");
            dialog.groupChoice->setCurrentIndex(pic12);
            emit dialog.groupChoice->activated(pic12);
            otherGroup = items(dialog.chipList);
            // None of them in this group, so none highlighted: Enter stays
            // in the field.
            QTest::keyClick(dialog.filterEdit, Qt::Key_Return);
            stillOpen = dialog.isVisible();
            dialog.filterEdit->clear();
            unfiltered = items(dialog.chipList);
            QTest::keyClicks(dialog.filterEdit, QStringLiteral("16f877a"));
            QTest::keyClick(dialog.filterEdit, Qt::Key_Return);
        });
        // The first group has no 877: the list goes to the first that has.
        QCOMPARE(groupShown, pic16);
        QVERIFY(stillOpen);
        QCOMPARE(unfiltered.size(), m_store.chipCount(groupIndex("PIC12")));
        QVERIFY(picked);
        QCOMPARE(chosen.ChipName, std::string("PIC16F877A"));
        // Picked as "Ok" picks: the positions in the whole lists are kept.
        QCOMPARE(m_settings.LastGroupIndex, pic16);
        QCOMPARE(m_store.chipName(pic16, m_settings.LastChipIndex), std::string("PIC16F877A"));
        QCOMPARE(narrowed, (QStringList{"PIC16F877", "PIC16F877A"}));
        QVERIFY(otherGroup.isEmpty());
    }

    // Several left: Enter takes the highlighted one, wherever the arrow
    // keys or the mouse left the highlight, as "Ok" takes it.
    void enterPicksTheHighlightedNameOfSeveral() {
        const struct {
            const char* typed;
            int row;  // highlighted in the narrowed list
            const char* picked;
        } cases[] = {
            {"877", 0, "PIC16F877"},
            {"877", 1, "PIC16F877A"},
            {"16f87", 5, "PIC16F873A"},
        };
        for (const auto& c : cases) {
            ChipSelectionDialog dialog(m_store, m_settings, m_messages);
            ChipRecord chosen;
            QString highlighted;
            const bool picked = select(dialog, chosen, [&] {
                QTest::keyClicks(dialog.filterEdit, QString::fromLatin1(c.typed));
                dialog.chipList->setCurrentRow(c.row);
                if (dialog.chipList->currentItem()) highlighted = dialog.chipList->currentItem()->text();
                QTest::keyClick(dialog.filterEdit, Qt::Key_Return);
                // Left open, the dialog is ended here so that the case fails
                // rather than hangs.
                if (dialog.isVisible()) dialog.reject();
            });
            QVERIFY2(picked, c.typed);
            QCOMPARE(highlighted, QString::fromLatin1(c.picked));
            QCOMPARE(chosen.ChipName, std::string(c.picked));
            QCOMPARE(m_store.chipName(m_settings.LastGroupIndex, m_settings.LastChipIndex), std::string(c.picked));
        }
    }
};

QTEST_MAIN(ChipSelectionDialogTest)
#include "chipselectiondialog_test.moc"
