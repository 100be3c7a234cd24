#include "printing/printing.h"

#include "printing/w_print_setup.h"
#include "runtime/object.h"

namespace printing {

void registerPrinting(rt::ClassRegistry& registry)
{
    registry.addWindow(QStringLiteral("w_print_setup"), [] { return new w_print_setup; });
}

} // namespace printing
