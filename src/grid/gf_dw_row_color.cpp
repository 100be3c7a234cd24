/*
 * Colours the rows of a grid by writing one colour expression into the background of its column
 * objects. The caller's expression is used, or the default when it is empty, and a grid that fails
 * a check is left untouched. The result is 0 on either path, so it tells the caller nothing about
 * success.
 */
#include "grid/gf_dw_row_color.h"

#include "runtime/dw/datacore.h"

namespace grid {

QString defaultRowColorExpression()
{
    // The current row is tested first, so it wins over the banding: row 4 is light cyan unless
    // current, row 3 white.
    return QStringLiteral("536870912\tif( getrow() =currentRow(),rgb(153,204,255),"
                          "if(mod( getrow(), 2 ) = 0,rgb(118,225,247),rgb(255,255,255)) )");
}

int gf_dw_row_color(rt::DataCore* grid, const QString& expression)
{
    if (!grid) return 0;
    const QString colour = expression.isEmpty() ? defaultRowColorExpression() : expression;
    // The expression travels between single quotes; one inside would end it early.
    if (colour.contains(QLatin1Char('\''))) return 0;
    const QString processing = grid->Describe(QStringLiteral("DataWindow.Processing"));
    if (processing != QLatin1String("1") && processing != QLatin1String("4")) return 0;
    // The object names come as one tab-separated string; the type test below passes over headers,
    // lines and other objects.
    const QStringList names = grid->Describe(QStringLiteral("datawindow.objects")).split(QLatin1Char('\t'));
    for (const QString& name : names) {
        if (grid->Describe(name + QStringLiteral(".type")) == QLatin1String("column"))
            grid->Modify(name + QStringLiteral(".background.color ='") + colour + QLatin1Char('\''));
    }
    return 0;
}

} // namespace grid
