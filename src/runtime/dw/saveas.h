#pragma once
// Why a grid's save to a file (DataCore::SaveAs) failed, for the box that
// names the file and the reason.
#include <QString>
#include <QStringList>

namespace rt {

enum class SaveAsType;

struct SaveAsFailure {
    QString file; // as the save was given it
    QString why;  // in the operator's words; empty after a save that worked
};

// The last save of this thread, with or without the file dialog.
const SaveAsFailure& lastSaveAsFailure();

// The format an ending names ("csv", "HTML"); false for one no save writes.
bool saveAsTypeOfEnding(const QString& ending, SaveAsType* type);

// The endings a save writes (txt, csv, htm, html, xlsx).
QStringList saveAsEndings();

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

} // namespace rt
