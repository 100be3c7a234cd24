#pragma once
// The picture label: a picture file of the program folder, or, when the file
// is missing, a text on the system's colour in its place.
#include <QSize>
#include <QString>

class QLabel;

namespace kit {

struct PictureFallback {
    QString text;         // shown when the file cannot be read
    int pointSize = 0;    // of that text; 0 keeps the label's font
    bool coloured = true; // white on the system's blue, or the label's own colours
};

// Shows file ("pics\\login.png": relative to the program folder) in label,
// stretched over it, or, when a size is given, shrunk to fit it keeping its
// proportions (never enlarged). False when the
// file could not be read and the fallback shows instead.
bool showPicture(QLabel* label, const QString& file, const PictureFallback& fallback = {}, QSize size = {});

// The colour of headings and of a missing picture's place.
QString systemBlue();

} // namespace kit
