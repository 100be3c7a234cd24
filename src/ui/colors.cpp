/*
 * Turns stored colour values into colours to draw with. colorValue splits a value into a group and
 * a remainder, passes plain colours through and sends system codes to systemColor, which reads the
 * application's palette; qcolor runs the whole path to a QColor. The name table yields encoded
 * values, which still have to go through colorValue before drawing.
 */
#include "ui/colors.h"

#include "runtime/dialogs.h"

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QString>
#include <array>

namespace ui {

namespace {

// Dividing by 0x00FFFFFF instead of 0x01000000 still gives the top byte k for the codes in use,
// but it adds k to the remainder: 0x08000005 gives 8, remainder 13.
constexpr quint32 kDivisor = 0x00FFFFFF;

// The inverse of toQColor, with red in the lowest byte; alpha is dropped.
quint32 plainOf(const QColor& c) { return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16); }

} // namespace

// Red is the low byte, the reverse of the usual 0xRRGGBB: 0x000080FF becomes red 255, green 128,
// blue 0. The top byte is ignored, so an encoded value must pass through colorValue first.
QColor toQColor(quint32 plain) { return QColor(int(plain & 0xFF), int((plain >> 8) & 0xFF), int((plain >> 16) & 0xFF)); }

QColor qcolor(quint32 value) { return toQColor(colorValue(value)); }

quint32 systemColor(qint64 index)
{
    // Windows numbers its system colours; the desktop palette stands in for them.
    const QPalette p = QApplication::palette();
    using R = QPalette::ColorRole;
    // The active colour group unless a case names another: inactive captions and grey text differ
    // from their counterparts only by the group.
    auto role = [&](R r, QPalette::ColorGroup g = QPalette::Active) { return plainOf(p.color(g, r)); };
    switch (index) {
    case 0: return role(R::Mid);                                  // scroll bar
    case 1: return role(R::Dark);                                 // desktop
    case 2: return role(R::Highlight);                            // active caption
    case 3: return role(R::Highlight, QPalette::Inactive);        // inactive caption
    case 4: return role(R::Window);                               // menu
    case 5: return role(R::Base);                                 // window
    case 6: return role(R::Shadow);                               // window frame
    case 7: return role(R::WindowText);                           // menu text
    case 8: return role(R::Text);                                 // window text
    case 9: return role(R::HighlightedText);                      // caption text
    case 10: return role(R::Window);                              // active border
    case 11: return role(R::Window);                              // inactive border
    case 12: return role(R::Dark);                                // application workspace
    case 13: return role(R::Highlight);                           // highlight
    case 14: return role(R::HighlightedText);                     // highlight text
    case 15: return role(R::Button);                              // button face
    case 16: return role(R::Dark);                                // button shadow
    case 17: return role(R::Text, QPalette::Disabled);            // grey text
    case 18: return role(R::ButtonText);                          // button text
    case 19: return role(R::HighlightedText, QPalette::Inactive); // inactive caption text
    case 20: return role(R::Light);                               // button highlight
    case 21: return role(R::Shadow);                              // 3D dark shadow
    case 22: return role(R::Midlight);                            // 3D light
    case 23: return role(R::ToolTipText);                         // tooltip text
    case 24: return role(R::ToolTipBase);                         // tooltip background
    case 26: return role(R::Link);                                // hot-tracked item
    case 27: return role(R::Highlight);                           // caption gradient
    case 28: return role(R::Highlight, QPalette::Inactive);       // inactive caption gradient
    case 29: return role(R::Highlight);                           // menu highlight
    case 30: return role(R::Window);                              // menu bar
    // Also reached by index 25, which has no case, and by negative indexes; 0 is black.
    default: return 0;
    }
}

quint32 colorValue(quint32 v)
{
    // Three ranges: up to 0x00FFFFFF a plain colour, then up to 0x01FFFFFE a plain colour with a
    // marker in the top byte, and above that the encoded values.
    if (v > 2 * kDivisor) {
        const quint32 k = v / kDivisor;
        const quint32 rest = v % kDivisor;
        qint64 index;
        switch (k) {
        case 2: index = 8; break;                // window text
        case 4: index = 15; break;               // button face
        // The remainder carries the group number 8 as well, so it is taken off: 0x0800000F has
        // remainder 23 and gives index 15, the button face. The subtraction is signed, so
        // 0x07FFFFFF, with remainder 7, gives -1 and ends as black.
        case 8: index = qint64(rest) - 8; break; // 0x08000000 + n: system colour n
        case 16: index = 12; break;              // application workspace
        case 64: index = 5; break;               // window background
        case 65: index = 5; break;               // window background as 0x40FFFFFF
        // After the box the group number itself serves as the index: group 3 is drawn as system
        // colour 3, while a group above 30 falls to the next test.
        default: rt::MessageBox(QStringLiteral("unknow color values:"), QString::number(v), rt::Icon::StopSign); index = k;
        }
        // Codes past the system colours become a plain colour made of their number: 0x08000080 has
        // remainder 136 and index 128, and answers 0x00000080, a dark red.
        if (index > 30) return rest - 8u; // wraps below zero, as the codes always did
        return systemColor(index);
    }
    // Takes the marker byte off: 0x010000FF becomes 0x000000FF, red. The value is at least
    // 0x01000000 here, so the subtraction cannot wrap.
    if (v > kDivisor) return v - 0x01000000u;
    return v;
}

qint32 nvo_color::of_color_by_name(const QString& name)
{
    struct Entry {
        const char* name;
        qint32 value;
    };
    // The size has to match the number of entries: a larger one would leave entries with a null
    // name, which an empty name would match.
    static constexpr std::array<Entry, 30> kTable{{
        {"ACTIVE_BORDER", 0x0800000A},
        {"ACTIVE_TITLE_BAR", 0x08000002},
        {"ACTIVE_TITLE_BAR_TEXT", 0x08000009},
        {"APPLICATION_WORKSPACE", 0x10000000},
        {"BUTTON_DARK_SHADOW", 0x08000015},
        {"BUTTON_FACE", 0x04000000},
        {"BUTTON_HIGHLIGHT", 0x08000014},
        {"BUTTON_LIGHT_SHADOW", 0x08000016},
        {"BUTTON_SHADOW", 0x08000010},
        {"BUTTON_TEXT", 0x08000012},
        {"DESKTOP", 0x08000001},
        {"DISABLED_TEXT", 0x08000011},
        {"HIGHLIGHT", 0x0800000D},
        {"HIGHLIGHT_TEXT", 0x0800000E},
        {"INACTIVE_BORDER", 0x0800000B},
        {"INACTIVE_TITLE_BAR", 0x08000003},
        {"INACTIVE_TITLE_BAR_TEXT", 0x08000013},
        {"LINK", 0x08000080},
        {"LINK_HOVER", 0x08000081},
        {"LINK_ACTIVE", 0x08000082},
        {"LINK_VISITED", 0x08000083},
        {"MENU_BAR", 0x08000004},
        {"MENU_TEXT", 0x08000007},
        {"SCROLLBAR", 0x08000000},
        {"SCROLL_BAR", 0x08000000},
        {"TRANSPARENT", 0x20000000},
        {"TOOLTIP", 0x08000018},
        {"TOOLTIP_TEXT", 0x08000017},
        {"WINDOW_FRAME", 0x08000006},
        {"WINDOW_TEXT", 0x02000000},
    }};
    const QString upper = name.toUpper();
    for (const Entry& e : kTable)
        if (upper == QLatin1String(e.name)) return e.value;
    // Test for -1 before using the result as a colour: as an unsigned value it is 0xFFFFFFFF,
    // which colorValue reports as unknown.
    return -1;
}

} // namespace ui
