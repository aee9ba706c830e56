// Qt's own texts (file dialogs, standard buttons) read in Russian once the
// program has loaded Qt's catalogue.

#include <QtTest>

#include "qt/qttranslations.h"

// Looks up the same English texts before and after the catalogue is installed, so that the change
// to Cyrillic can only come from the install.
class QtTranslationsTest : public QObject {
    Q_OBJECT
private slots:
    void qtTextsReadInRussian() {
        // Must run before the install: translate returns its source text while no translator knows
        // it.
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
        QVERIFY2(installQtTranslations(*QCoreApplication::instance()), "qt6-translations-l10n is not installed");
        const struct {
            const char* context;
            const char* english;
        } texts[] = {
            {"QFileDialog", "Look in:"}, {"QFileDialog", "File &name:"}, {"QFileDialog", "Save As"},
            {"QFileDialog", "Open"},     {"QPlatformTheme", "Cancel"},   {"QPlatformTheme", "&Yes"},
        };
        for (const auto& text : texts) {
            const QString shown = QCoreApplication::translate(text.context, text.english);
            // An entry missing from the catalogue, or filed under another context, would come back
            // as the English text.
            QVERIFY2(shown != QLatin1String(text.english), text.english);
            // One letter of the Cyrillic block is enough.
            QVERIFY2(shown.contains(QRegularExpression(QStringLiteral("[\\x{0400}-\\x{04FF}]"))), qPrintable(shown));
        }
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
    }
};

QTEST_GUILESS_MAIN(QtTranslationsTest)
#include "qttranslations_test.moc"
