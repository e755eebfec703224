// How much memory the first display adapter has, for the frame cycle's video-memory budget.
//
// Linux tells it through the DRM sysfs entries of the adapter's device (amdgpu's
// mem_info_vram_total); adapters that say nothing, and every failure on the way, give the
// 32 MiB floor. The function keeps no state: each call reads the system again.
#pragma once

#include <cstdint>

// Never less than 32 MiB; memory beyond what 32 bits can count is reported as 0xFFFFFFFF.
uint32_t queryVideoMemorySize();
// The same below another sysfs root folder (the system's is "/sys").
uint32_t queryVideoMemorySize(const char* sysfsRoot);
