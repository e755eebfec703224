// The demo's logo: a PNG file with an alpha channel that the demo writes for itself and draws
// through drawImage, as a host draws its own picture files.
#pragma once

#include <string>

// Writes a side x side logo into a new file below the temporary folder; its path, or an empty
// string when it could not be written. The caller removes the file.
std::string writeDemoLogo(int side);
