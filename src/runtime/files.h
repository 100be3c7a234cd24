#pragma once
// Files, with what needs a screen: the log whose refusal is a box, where
// the program may write (the rules of a chosen file's name, and never one of
// its own files), and the picture loaders (runtime/core/files.h has the
// rest).
#include "runtime/core/files.h"

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>

namespace rt {

// A log beside the program (error.log, err_info.txt, app_ini.txt): one that
// cannot be written costs its entry only, silently, but a name that stands
// for the live database is refused with a box titled title.
bool appendLog(const QString& path, const QByteArray& data, const QString& title);

// Whether what follows a name's last dot is the ending of a kind of file
// ("pdf", "xls") rather than part of the name ("报表.v2", "报表.2026年12月").
bool looksLikeEnding(const QString& suffix);

// A chosen file's path without the spaces and dots at the end of its name,
// which nobody sees there: "名单.xlsx " is 名单.xlsx, "t1." is t1. A name that
// would be left empty stays as it is.
QString tidyFileName(const QString& path);

// The file a save writes, from the path the operator chose; every save
// names its file by it. The name is tidied (tidyFileName); a name of
// nothing but blanks and dots, before its ending or without one (".",
// " ", ".txt"), is refused in a box titled title; an ending of written
// ("csv") is kept; the ending of another kind of file ("nm.pdf") gives way
// to ending once the operator agrees to the notice "不能保存为 .pdf 文件，将
// 保存为 <kind>：<file>" (确定/取消); any other name gets ".ending". Empty
// when nothing was chosen, the name was refused or the notice cancelled.
QString chosenSaveFile(const QString& chosen, const QString& title, const QStringList& written, const QString& ending,
                       const QString& kind);

// The program's own files: the live database under any name, the files
// named by ProgramFile in the current folder (in any case, as Windows finds
// them) and the registry file. No save and no print writes over one.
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
