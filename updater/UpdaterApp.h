#pragma once

#include <wx/app.h>

// Tideturn's application object: shows the update dialog once and ends when it has closed.
class CUpdaterApp : public wxApp {
public:
    ~CUpdaterApp() override;
    bool OnInit() override;
    int OnRun() override;
};
