#pragma once

#include <vector>

class wxNotebook;

// How wide the tabs of a tab strip are, in pixels, each tab's padding included.
struct TABWIDTHS {
    int normal = 0;   // every tab, while all of them fit the strip at this width
    int least = 0;    // narrower than this no tab gets: the strip scrolls instead
    bool keepCaption = false;  // when shrinking, a tab whose caption needs less keeps it whole
};

// The width of each tab for a strip of `available` pixels. captionWidths are the widths the tabs need
// to show their whole captions (used with keepCaption). When all tabs at `normal` are too wide, the
// widest ones shrink first, evenly, so that the row fits; none below `least`.
std::vector<int> ComputeTabWidths(const TABWIDTHS& rule, int available, const std::vector<int>& captionWidths);

// Keeps the tabs of the notebook at the widths of the rule as tabs come and go and the strip is
// resized; a caption that does not fit its tab ends in an ellipsis.
void KeepTabWidths(wxNotebook* tabs, const TABWIDTHS& rule);
