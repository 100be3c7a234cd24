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

// Whether a column's display format shows a moment's time of day; a moment
// whose column shows its day alone is saved as that day.
bool formatShowsTimeOfDay(const QString& format);

} // namespace rt
