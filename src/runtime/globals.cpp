/*
 * Keeps the one AppGlobals, made when app() is first called.
 */
#include "runtime/globals.h"

namespace rt {

AppGlobals& app()
{
    static AppGlobals g;
    return g;
}

} // namespace rt
