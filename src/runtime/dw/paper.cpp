// Paper: the Windows paper numbers that definitions carry, and the paper a
// printer uses by default.
#include "runtime/dw/render.h"

#include "runtime/dw/printsystem.h"

namespace rt::dw {

namespace {

struct Paper {
    int code;
    double width, height; // as the number names them
    bool inch;            // else millimetres
};

// Sizes as the Windows paper numbers define them. Numbers 48 and 49 are not
// used; "rotated" papers are fed wide side first.
constexpr Paper kPapers[] = {
    {1, 8.5, 11, true},       // Letter
    {2, 8.5, 11, true},       // Letter Small
    {3, 11, 17, true},        // Tabloid
    {4, 17, 11, true},        // Ledger
    {5, 8.5, 14, true},       // Legal
    {6, 5.5, 8.5, true},      // Statement
    {7, 7.25, 10.5, true},    // Executive
    {8, 297, 420, false},     // A3
    {9, 210, 297, false},     // A4
    {10, 210, 297, false},    // A4 Small
    {11, 148, 210, false},    // A5
    {12, 257, 364, false},    // B4 (JIS)
    {13, 182, 257, false},    // B5 (JIS)
    {14, 8.5, 13, true},      // Folio
    {15, 215, 275, false},    // Quarto
    {16, 10, 14, true},       // 10 x 14
    {17, 11, 17, true},       // 11 x 17
    {18, 8.5, 11, true},      // Note
    {19, 3.875, 8.875, true}, // Envelope #9
    {20, 4.125, 9.5, true},   // Envelope #10
    {21, 4.5, 10.375, true},  // Envelope #11
    {22, 4.75, 11, true},     // Envelope #12
    {23, 5, 11.5, true},      // Envelope #14
    {24, 17, 22, true},       // C size sheet
    {25, 22, 34, true},       // D size sheet
    {26, 34, 44, true},       // E size sheet
    {27, 110, 220, false},    // Envelope DL
    {28, 162, 229, false},    // Envelope C5
    {29, 324, 458, false},    // Envelope C3
    {30, 229, 324, false},    // Envelope C4
    {31, 114, 162, false},    // Envelope C6
    {32, 114, 229, false},    // Envelope C65
    {33, 250, 353, false},    // Envelope B4
    {34, 176, 250, false},    // Envelope B5
    {35, 176, 125, false},    // Envelope B6
    {36, 110, 230, false},    // Envelope Italy
    {37, 3.875, 7.5, true},   // Envelope Monarch
    {38, 3.625, 6.5, true},   // 6 3/4 Envelope
    {39, 14.875, 11, true},   // US Std Fanfold
    {40, 8.5, 12, true},      // German Std Fanfold
    {41, 8.5, 13, true},      // German Legal Fanfold
    {42, 250, 353, false},    // B4 (ISO)
    {43, 100, 148, false},    // Japanese Postcard
    {44, 9, 11, true},        // 9 x 11
    {45, 10, 11, true},       // 10 x 11
    {46, 15, 11, true},       // 15 x 11
    {47, 220, 220, false},    // Envelope Invite
    {50, 9.5, 12, true},      // Letter Extra
    {51, 9.5, 15, true},      // Legal Extra
    {52, 11.69, 18, true},    // Tabloid Extra
    {53, 9.27, 12.69, true},  // A4 Extra
    {54, 8.5, 11, true},      // Letter Transverse
    {55, 210, 297, false},    // A4 Transverse
    {56, 9.5, 12, true},      // Letter Extra Transverse
    {57, 227, 356, false},    // Super A
    {58, 305, 487, false},    // Super B
    {59, 8.5, 12.69, true},   // Letter Plus
    {60, 210, 330, false},    // A4 Plus
    {61, 148, 210, false},    // A5 Transverse
    {62, 182, 257, false},    // B5 (JIS) Transverse
    {63, 322, 445, false},    // A3 Extra
    {64, 174, 235, false},    // A5 Extra
    {65, 201, 276, false},    // B5 (ISO) Extra
    {66, 420, 594, false},    // A2
    {67, 297, 420, false},    // A3 Transverse
    {68, 322, 445, false},    // A3 Extra Transverse
    {69, 200, 148, false},    // Japanese Double Postcard
    {70, 105, 148, false},    // A6
    {71, 240, 332, false},    // Japanese Envelope Kaku #2
    {72, 216, 277, false},    // Japanese Envelope Kaku #3
    {73, 120, 235, false},    // Japanese Envelope Chou #3
    {74, 90, 205, false},     // Japanese Envelope Chou #4
    {75, 11, 8.5, true},      // Letter Rotated
    {76, 420, 297, false},    // A3 Rotated
    {77, 297, 210, false},    // A4 Rotated
    {78, 210, 148, false},    // A5 Rotated
    {79, 364, 257, false},    // B4 (JIS) Rotated
    {80, 257, 182, false},    // B5 (JIS) Rotated
    {81, 148, 100, false},    // Japanese Postcard Rotated
    {82, 148, 200, false},    // Double Japanese Postcard Rotated
    {83, 148, 105, false},    // A6 Rotated
    {84, 332, 240, false},    // Japanese Envelope Kaku #2 Rotated
    {85, 277, 216, false},    // Japanese Envelope Kaku #3 Rotated
    {86, 235, 120, false},    // Japanese Envelope Chou #3 Rotated
    {87, 205, 90, false},     // Japanese Envelope Chou #4 Rotated
    {88, 128, 182, false},    // B6 (JIS)
    {89, 182, 128, false},    // B6 (JIS) Rotated
    {90, 12, 11, true},       // 12 x 11
    {91, 105, 235, false},    // Japanese Envelope You #4
    {92, 235, 105, false},    // Japanese Envelope You #4 Rotated
    {93, 146, 215, false},    // PRC 16K
    {94, 97, 151, false},     // PRC 32K
    {95, 97, 151, false},     // PRC 32K (Big)
    {96, 102, 165, false},    // PRC Envelope #1
    {97, 102, 176, false},    // PRC Envelope #2
    {98, 125, 176, false},    // PRC Envelope #3
    {99, 110, 208, false},    // PRC Envelope #4
    {100, 110, 220, false},   // PRC Envelope #5
    {101, 120, 230, false},   // PRC Envelope #6
    {102, 160, 230, false},   // PRC Envelope #7
    {103, 120, 309, false},   // PRC Envelope #8
    {104, 229, 324, false},   // PRC Envelope #9
    {105, 324, 458, false},   // PRC Envelope #10
    {106, 215, 146, false},   // PRC 16K Rotated
    {107, 151, 97, false},    // PRC 32K Rotated
    {108, 151, 97, false},    // PRC 32K (Big) Rotated
    {109, 165, 102, false},   // PRC Envelope #1 Rotated
    {110, 176, 102, false},   // PRC Envelope #2 Rotated
    {111, 176, 125, false},   // PRC Envelope #3 Rotated
    {112, 208, 110, false},   // PRC Envelope #4 Rotated
    {113, 220, 110, false},   // PRC Envelope #5 Rotated
    {114, 230, 120, false},   // PRC Envelope #6 Rotated
    {115, 230, 160, false},   // PRC Envelope #7 Rotated
    {116, 309, 120, false},   // PRC Envelope #8 Rotated
    {117, 324, 229, false},   // PRC Envelope #9 Rotated
    {118, 458, 324, false},   // PRC Envelope #10 Rotated
};

} // namespace

QPageSize windowsPaper(int code)
{
    for (const Paper& p : kPapers)
        if (p.code == code)
            return QPageSize(QSizeF(p.width, p.height), p.inch ? QPageSize::Inch : QPageSize::Millimeter, QString(),
                             QPageSize::ExactMatch);
    return QPageSize();
}

QPageSize printerPaper(const QString& printer)
{
    QPageSize p = printer.isEmpty() ? QPageSize() : printSystem().defaultPaper(printer);
    return p.isValid() ? p : QPageSize(QPageSize::A4);
}

} // namespace rt::dw
