#pragma once

// The platform layer is one shared library that host and module both link, so that windows,
// device contexts and GL contexts have one copy of their state in the process.
#define KELWIN_API __attribute__((visibility("default")))
