#include "qt/calibrationbackupfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>
#include <mutex>

#include "chipdb/chiprecord.h"
#include "qt/qtext.h"
#include "text/hextext.h"

CalibrationBackupFile::CalibrationBackupFile(QString folder) : m_folder(std::move(folder)) {
    if (m_folder.isEmpty())
        m_folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                   QStringLiteral("/brisel18/calibration");
}

QString CalibrationBackupFile::pathFor(const ChipRecord& chip) const {
    // The chip's name as a file name: nothing of it may lead elsewhere.
    QString name = toQString(chip.ChipName);
    for (QChar& c : name)
        if (!c.isLetterOrNumber() && c != u'-' && c != u'_') c = u'_';
    if (name.isEmpty()) name = QStringLiteral("chip");
    return m_folder + u'/' + name + QStringLiteral(".txt");
}

void CalibrationBackupFile::record(const ChipRecord& chip, std::uint32_t address, std::uint16_t word) {
    // A backup that cannot be written must not stop the job that keeps the
    // word on the chip itself; the job's report names the word in any case.
    // Ports of one line programming the same type at once share its file:
    // one rewrite at a time, or a line would be lost.
    static std::mutex rewriting;
    const std::lock_guard lock(rewriting);
    if (!QDir().mkpath(m_folder)) return;
    const QString path = pathFor(chip);
    QStringList lines;
    if (QFile old(path); old.open(QIODevice::ReadOnly | QIODevice::Text))
        lines = QString::fromUtf8(old.readAll()).split(u'\n', Qt::SkipEmptyParts);
    lines << QDateTime::currentDateTime().toString(Qt::ISODate) + u' ' + QString::fromStdString(ValueToHex(address, 6)) +
                 u' ' + QString::fromStdString(ValueToHex(word, 4));
    if (lines.size() > kKeptLines) lines = lines.mid(lines.size() - kKeptLines);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) return;
    file.write((lines.join(u'\n') + u'\n').toUtf8());
    file.commit();
}
