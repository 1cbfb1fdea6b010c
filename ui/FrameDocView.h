#pragma once

#include <wx/app.h>
#include <wx/docview.h>

// The document template's view of a program whose lists live in its main window (the application's
// top window, a Frame offering UpdateTitle()): it ties the document to that window, whose title
// follows the document's name.
template <typename Frame>
class CFrameDocView : public wxView {
public:
    bool OnCreate(wxDocument* doc, long flags) override
    {
        if (!wxView::OnCreate(doc, flags))
            return false;
        m_frame = dynamic_cast<Frame*>(wxTheApp->GetTopWindow());
        if (!m_frame)
            return false;
        SetFrame(m_frame);
        return OnAttached();
    }
    void OnDraw(wxDC*) override {}
    void OnChangeFilename() override
    {
        if (m_frame)
            m_frame->UpdateTitle();
    }
    Frame* GetMainFrame() const { return m_frame; }

protected:
    // The view has its window: what the program's view builds there; false ends the creation.
    virtual bool OnAttached() { return true; }

    Frame* m_frame = nullptr;
};
