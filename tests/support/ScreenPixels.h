#pragma once

// What the X server shows in a rectangle of the screen, read back as the user would see it.

#include <wx/gdicmn.h>

#include <cstdint>
#include <vector>

// The rectangle's pixels row by row as 0xRRGGBB; empty when the screen cannot be read.
std::vector<uint32_t> ScreenPixels(const wxRect& screenRect);
