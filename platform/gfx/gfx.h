#pragma once
// The whole drawing layer: colours, geometry, regions, surfaces, drawing
// objects, device contexts, drawing, text and PNG output.

#include "platform/gfx/bitmap.h"
#include "platform/gfx/color.h"
#include "platform/gfx/dc.h"
#include "platform/gfx/draw.h"
#include "platform/gfx/font.h"
#include "platform/gfx/gdi_object.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/png_writer.h"
#include "platform/gfx/region.h"
#include "platform/gfx/surface.h"
#include "platform/gfx/text.h"
