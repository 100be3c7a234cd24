#pragma once
// Why a grid's save to a file (DataCore::SaveAs) failed, for the box that
// names the file and the reason.
#include <QString>

namespace rt {

struct SaveAsFailure {
    QString file; // as the save was given it
    QString why;  // in the operator's words; empty after a save that worked
};

// The last save of this thread, with or without the file dialog.
const SaveAsFailure& lastSaveAsFailure();

} // namespace rt
