#pragma once
// Why a grid's save to a file (DataCore::SaveAs) failed, for the box that
// names the file and the reason.
#include <QString>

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

// Whether what follows a name's last dot is the ending of a kind of file
// ("pdf", "xls") rather than part of the name ("报表.v2", "报表.2026年12月").
bool looksLikeEnding(const QString& suffix);

// A chosen file's path without the spaces and dots at the end of its name,
// which nobody sees there: "名单.xlsx " is 名单.xlsx, "t1." is t1. A name that
// would be left empty stays as it is.
QString tidyFileName(const QString& path);

// A chosen file's path, tidied, with ".ending" added when its name carries
// no ending of a kind of file: "报表" and "报表.v2" get it, "报表.doc" keeps
// its own.
QString withFileEnding(const QString& chosen, const QString& ending);

} // namespace rt
