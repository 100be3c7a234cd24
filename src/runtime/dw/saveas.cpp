#include "runtime/dw/datacore_private.h"

namespace rt {

int DataCore::SaveAs(const QString& file, SaveAsType type, bool headings) const
{
    (void)file;
    (void)type;
    (void)headings;
    return -1;
}

} // namespace rt
