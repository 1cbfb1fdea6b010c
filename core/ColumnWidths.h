#pragma once

#include <cstddef>
#include <cstdint>

// The widest column a stored width may give, in pixels; more than any screen shows.
constexpr int32_t kMaxStoredColumnWidth = 10000;

// Settles the column widths read from a stored document against the list's defaults: a first width
// of 0 means none were stored (all take their defaults); any other width below 0 or above
// kMaxStoredColumnWidth is damage and takes its own default, the others are kept (0 hides a column).
void SettleStoredColumnWidths(int32_t* widths, const int32_t* defaults, size_t count);
