#pragma once
// Picks a group and a chip in the chip selection dialog the way an operator
// would, through the main window's command.

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "app/chipselect/chipselectiondialog.h"
#include "app/mainwindow/mainwindow.h"

inline void selectChip(MainWindow& form, const QString& group, const QString& chip) {
    QTimer::singleShot(0, &form, [&form, group, chip] {
        ChipSelectionDialog* dialog = form.chipSelection();
        const int g = dialog->groupChoice->findText(group);
        dialog->groupChoice->setCurrentIndex(g);
        emit dialog->groupChoice->activated(g);
        const auto items = dialog->chipList->findItems(chip, Qt::MatchExactly);
        if (!items.isEmpty()) dialog->chipList->setCurrentItem(items.first());
        dialog->okButton->click();
    });
    form.selectChip();
}
