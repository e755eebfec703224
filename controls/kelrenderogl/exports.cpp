// The module's four exports.
#include "KelModule.h"

#define KEL_EXPORT extern "C" __attribute__((visibility("default")))

KEL_EXPORT int ControlFactoryX(int, IUnknown**, int) { return 0; }
KEL_EXPORT int ControlSetEnvironment(IUnknown*, int) { return 1; }
KEL_EXPORT int Version(int, int*, int*) { return 1; }
KEL_EXPORT void KELPreUnload() {}
