#include "printing/printing.h"

#include "printing/w_print_setup.h"
#include "printing/w_printtool.h"
#include "runtime/object.h"

namespace printing {

void registerPrinting(rt::ClassRegistry& registry)
{
    registry.addWindow(QStringLiteral("w_print_setup"), [] { return new w_print_setup; });
    registry.addWindow(QStringLiteral("w_printtool"), [] { return new w_printtool; });
}

} // namespace printing
