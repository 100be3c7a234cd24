#pragma once
// Colour values as windows and controls hold them: a plain colour 0x00BBGGRR,
// or one of the encoded system colours (window text, button face, application
// workspace, window background, or 0x08000000 + n for system colour n). Every
// colour the program draws with goes through colorValue first.
#include <QtGlobal>

class QColor;
class QString;

namespace ui {

// The plain colour 0x00BBGGRR to draw with. A code this program does not know
// is reported in a box and still answers a colour.
quint32 colorValue(quint32 value);
// The desktop's colour for a system colour index (0–30, as Windows numbers
// them); black for any other index.
quint32 systemColor(qint64 index);
// A plain colour 0x00BBGGRR as a QColor.
QColor toQColor(quint32 plain);
// colorValue as a QColor.
QColor qcolor(quint32 value);

// Symbolic colour names (BUTTON_FACE …) and their encoded values.
class nvo_color {
public:
    // The encoded value of a name, any case; -1 for a name not in the table.
    static qint32 of_color_by_name(const QString& name);
};

} // namespace ui
