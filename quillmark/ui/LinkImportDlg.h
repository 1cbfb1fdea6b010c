#pragma once

#include "quillmark/core/LinkImport.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include <wx/dialog.h>
#include <wx/timer.h>

class wxGauge;
class wxGUIEventLoop;
class wxStaticText;

// The progress of "Import Links From File": a bar for the part of the file read, the number of links
// added, and "Cancel". The import job reads and parses the file on its worker; the links it has made
// are handed to the dialog's taker on the UI thread a few thousand at a time, with a pause between
// takes, so that the window goes on drawing and answering however fast the file is read. Cancel (also
// the close box and Esc) ends the import at once: the links added so far stay in the project, those
// read but not yet added are dropped.
class CLinkImportDlg : public wxDialog {
public:
    enum { IDC_PROGRESS = 1025, IDC_STATUS = 1026 };
    using RecordTaker = std::function<void(std::vector<std::unique_ptr<LINKINFO>> records)>;

    // The job has its file open and is not started.
    CLinkImportDlg(wxWindow* parent, std::unique_ptr<CLinkImportJob> job, RecordTaker taker);
    ~CLinkImportDlg() override;

    // Shows the dialog with the program's other windows disabled and runs the import in an event loop
    // of its own until it has ended or is cancelled; then hides the dialog. The number of links added.
    size_t RunImport();
    void Cancel();
    size_t LinksAdded() const { return m_added; }
    bool IsRunning() const { return m_loop != nullptr; }

    // Links handed over at most at a take (whole batches of the job), and the pause after a take.
    static constexpr size_t kMostPerTake = 8192;
    static constexpr int kPauseMs = 10;
    // A take whose records took the taker longer than this is followed by takes of half as many (down
    // to kLeastPerTake, which is one batch of the job), one that took less than a third of it by takes
    // of twice as many (up to kMostPerTake): the cost of adding a link varies (a table growing, a
    // loaded machine), the window's pauses should not.
    static constexpr int kTakeAimMs = 15;
    static constexpr size_t kLeastPerTake = kMostPerTake / 8;

private:
    void OnTake(wxTimerEvent& event);
    void ShowProgress();

    std::unique_ptr<CLinkImportJob> m_job;
    RecordTaker m_taker;
    wxTimer m_takeTimer;
    wxGauge* m_progress = nullptr;
    wxStaticText* m_status = nullptr;
    wxGUIEventLoop* m_loop = nullptr;
    size_t m_added = 0;
    size_t m_mostPerTake = kMostPerTake;
    bool m_cancelled = false;
    bool m_done = false;
};
