#pragma once

#include "wgl_internal.h"

namespace kelwin {

// The DC is going: its regions can no longer be saved or restored.
void forgetRegionsOf(DeviceContext* dc);
// The context is going and is current: the GL objects of its regions go with it.
void deleteRegionsOf(Context* context);

} // namespace kelwin
