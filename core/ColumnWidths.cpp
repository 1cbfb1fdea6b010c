/*
 * Repairs stored widths in place: a zero first width restores every default, otherwise only
 * out-of-range widths revert individually.
 */
#include "core/ColumnWidths.h"

#include <algorithm>

void SettleStoredColumnWidths(int32_t* widths, const int32_t* defaults, size_t count)
{
    if (count == 0)
        return;
    if (widths[0] == 0) {
        std::copy(defaults, defaults + count, widths);
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        if (widths[i] < 0 || widths[i] > kMaxStoredColumnWidth)
            widths[i] = defaults[i];
    }
}
