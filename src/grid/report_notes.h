#pragma once
// The notes under a report's rows: how many rows its period leaves out
// because no reader takes their date, and how many it counted by their day
// alone on a day it takes only part of. A window shows them under its grid,
// whole at any size; the print shows them under the rows.
#include <QLabel>
#include <QString>
#include <QVariantList>

class QRect;

namespace rt {
class DataCore;
namespace dw {
class Definition;
}
} // namespace rt

namespace grid {

// The notes of a query of dw with its arguments; empty when there are none
// or dw has no period. Ends the read it makes.
QString reportNotes(rt::DataCore& dw, const QVariantList& args);

// The label of the notes (st_unplaced): red, broken into lines at its width,
// hidden while there are none.
class NotesLabel : public QLabel {
    Q_OBJECT
public:
    explicit NotesLabel(QWidget* parent);
    void setNotes(const QString& notes);
    // Lays out a grid and the notes under it: the grid fills gridRoom when
    // there are none; otherwise the notes stand under it, width wide, as
    // tall as their lines, down to bottom at most, and the grid gives up
    // what the lines need beyond that.
    void placeUnder(QWidget* grid, const QRect& gridRoom, int width, int bottom);
};

// The notes printed under the rows of a print layout: a text at y of its
// summary band, width wide (the layout's units), as tall as its lines
// print; what stands lower in the band moves down by the room it takes,
// the band grows by it. The room, in the layout's units; 0 for no notes.
int addPrintNotes(rt::dw::Definition& def, const QString& notes, int y, int width);
// The width (units) notes take in the layout of dw, whose table ends at
// right: the page's printable width (at 100 %) less what the printing adds
// to the table's values, or the table's when that is wider.
int printNotesWidth(const rt::DataCore& dw, int right);
// A grid printed as it is defined: its notes at the end of its summary
// band, in place of any it had; once its rows are in, whose values decide
// how wide it prints.
void setPrintNotes(rt::DataCore& dw, const QString& notes);

} // namespace grid
