#pragma once

#include "ui/BrowseView.h"

// Ferncliff's browser pane: the shared tab strip of browse-mode views, with Ferncliff's page image on
// its browser tabs.
class CFernBrowseView : public CBrowseView {
public:
    explicit CFernBrowseView(wxWindow* parent);
};
