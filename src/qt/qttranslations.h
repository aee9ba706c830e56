#pragma once
// Qt's own texts in Russian, as the rest of the program speaks: the buttons
// of the standard message boxes and the file dialogs' labels ("Смотреть в",
// "Имя файла", "Отмена"). The program's own buttons keep the captions it
// gives them.

class QCoreApplication;

// Loads Qt's Russian catalogue (Debian: qt6-translations-l10n) from Qt's
// translations folder into app; false when it is not installed, and Qt's
// texts stay English.
bool installQtTranslations(QCoreApplication& app);
