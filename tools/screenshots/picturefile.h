#pragma once
// How the picture programs write a picture: NAME.png in the folder, its path
// printed on standard output, a failure on standard error.

#include <QDir>
#include <QPixmap>
#include <cstdio>

inline bool savePicture(const QPixmap& picture, const QDir& folder, const char* name) {
    const QString path = folder.filePath(QString::fromLatin1(name) + ".png");
    if (!picture.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}
