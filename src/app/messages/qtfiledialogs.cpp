#include "app/messages/qtfiledialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

#include "qt/qtext.h"

namespace {
QString filterText(const std::vector<FileFilter>& filters) {
    QStringList entries;
    for (const FileFilter& f : filters) entries << toQString(f.label);
    return entries.join(QStringLiteral(";;"));
}

std::optional<std::string> chosen(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const QString path = QDir::toNativeSeparators(QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath());
    QDir::setCurrent(QFileInfo(path).absolutePath());
    std::optional<std::string> text = fromQString(path);
    // A name Windows-1251 cannot spell could never be stored or shown.
    if (!text) throw FileDialogError("file name outside Windows-1251");
    return text;
}
}  // namespace

std::optional<std::string> QtFileDialogs::chooseOpenFile(const std::vector<FileFilter>& filters) {
    QFileDialog dialog(m_owner, QString(), QDir::currentPath(), filterText(filters));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    return chosen(dialog);
}

std::optional<std::string> QtFileDialogs::chooseSaveFile(const std::vector<FileFilter>& filters,
                                                         std::string_view defaultExtension) {
    QFileDialog dialog(m_owner, QString(), QDir::currentPath(), filterText(filters));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QString::fromLatin1(defaultExtension.data(), static_cast<qsizetype>(defaultExtension.size())));
    // The overwrite question is the program's own.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    return chosen(dialog);
}
