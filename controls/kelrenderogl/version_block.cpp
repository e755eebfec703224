// The module's version block, read back from the module file by Version().
#include "KelVersion.h"
#include "kelwin/version_block.h"

KELWIN_VERSION_BLOCK(kelrenderogl2_version, KELRENDEROGL2_VERSION_MAJOR, KELRENDEROGL2_VERSION_MINOR, 0, 0, 0x0409,
                     0x04B0,
                     "FileDescription\0KEL OpenGL renderer\0"
                     "CompanyName\0Karvelund\0"
                     "FileVersion\0" KELRENDEROGL2_FILE_VERSION "\0"
                     "ProductVersion\0" KELRENDEROGL2_FILE_VERSION "\0");
