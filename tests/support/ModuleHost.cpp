/*
 * Loads the module at KEL_MODULE_PATH on construction.
 */
#include "ModuleHost.h"

#include <cstdio>

ModuleHost::ModuleHost() : KelModuleLoader(KEL_MODULE_PATH)
{
    // Failure only prints; the object still exists, unloaded.
    if (!loaded())
        fprintf(stderr, "%s\n", error().c_str());
}
