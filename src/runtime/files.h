#pragma once
// Files, with what needs a screen: the log whose refusal is a box, and the
// picture loaders (runtime/core/files.h has the rest).
#include "runtime/core/files.h"

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QString>

namespace rt {

// A log beside the program (error.log, err_info.txt, app_ini.txt): one that
// cannot be written costs its entry only, silently, but a name that stands
// for the live database is refused with a box titled title.
bool appendLog(const QString& path, const QByteArray& data, const QString& title);

// The program's own files: its database (clubmain.db in the current folder,
// the live one under any name) and its settings (the ini files beside it,
// the registry file). No save and no print writes over one, under any name.
bool isProgramFile(const QString& path);
// What a write to one answers, naming path.
QString programFileRefusal(const QString& path);

// The pictures in a picture file (an .ico holds several sizes), the format
// found from the content; null or empty where there is none, as for a
// missing file.
QList<QImage> loadImages(const QString& path);
QImage loadImage(const QString& path);
QPixmap loadPicture(const QString& path);
QIcon loadIcon(const QString& path);

} // namespace rt
