#pragma once
// Reading and driving a DataWindow as the operator does: what its cells
// show, clicks on rows and headings, typing through the edit.
#include <QColor>
#include <QString>
#include <QStringList>
#include <Qt>

namespace rt {
class DataWindow;
}

namespace testing_support {

// The text the view shows for an item (object name: column or computed
// field); check boxes read "[x] " or "[ ] " before their text. A free-form
// grid shows only its current row.
QString cell(rt::DataWindow& dw, long row, const QString& name);
// The cell's colours as drawn; invalid when the view's own.
QColor cellBackground(rt::DataWindow& dw, long row, const QString& name);
QColor cellForeground(rt::DataWindow& dw, long row, const QString& name);
// The objects the grid shows as columns, left to right, and their headings.
QStringList shownColumns(rt::DataWindow& dw);
QStringList headings(rt::DataWindow& dw);

// Mouse presses at the middle of an item (row 0: a heading text object).
void clickItem(rt::DataWindow& dw, long row, const QString& name);
void doubleClickItem(rt::DataWindow& dw, long row, const QString& name);
void clickRow(rt::DataWindow& dw, long row); // on its first shown column
void doubleClickRow(rt::DataWindow& dw, long row);
void clickHeader(rt::DataWindow& dw, const QString& column); // the column's heading
void clickBelowRows(rt::DataWindow& dw);

// Clicks the item, types text into its edit key by key (or picks it from a
// list, or sets a check box's value) and accepts it: AcceptText's answer.
int typeInto(rt::DataWindow& dw, long row, const QString& column, const QString& text);
// A key pressed where the grid has its focus (its edit when one is open).
void pressKey(rt::DataWindow& dw, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Characters typed key by key where the grid has its focus.
void typeKeys(rt::DataWindow& dw, const QString& text);

} // namespace testing_support
