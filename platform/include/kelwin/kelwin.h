// The whole platform layer, for code that uses several of its parts.
#pragma once

#include "kelwin/diag.h"
#include "kelwin/gdi.h"
#include "kelwin/gdiplus.h"
#include "kelwin/gdiplus_image.h"
#include "kelwin/gdiplus_text.h"
#include "kelwin/kernel.h"
#include "kelwin/print.h"
#include "kelwin/region.h"
#include "kelwin/registry.h"
#include "kelwin/text.h"
#include "kelwin/types.h"
#include "kelwin/user.h"
#include "kelwin/vector_export.h"
#include "kelwin/wgl.h"
