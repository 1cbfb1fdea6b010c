/*
 * Hands the records of a worker import job to a taker on the UI thread in timed takes. RunImport
 * starts the job and a one-shot timer, then runs a private event loop. Each OnTake moves up to
 * m_mostPerTake records and resizes the next take by how long the taker needed. It updates the bar
 * and the count, and either exits the loop or restarts the timer. Cancel only sets a flag and
 * cancels the job; the next take ends the loop.
 */
#include "quillmark/ui/LinkImportDlg.h"

#include "quillmark/ui/ProgressLines.h"

#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>

namespace {

// The bar counts the file in thousandths, so 250 of 1000 bytes read shows 250.
constexpr int kProgressRange = 1000;

}  // namespace

CLinkImportDlg::CLinkImportDlg(wxWindow* parent, std::unique_ptr<CLinkImportJob> job, RecordTaker taker)
    : wxDialog(parent, wxID_ANY, "Import Links From File", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU),
      m_job(std::move(job)), m_taker(std::move(taker))
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    const ProgressLines lines = AddProgressLines(this, top, IDC_PROGRESS, IDC_STATUS, kProgressRange);
    m_progress = lines.bar;
    m_status = lines.status;
    top->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizerAndFit(top);
    CentreOnParent();
    ShowProgress();

    m_takeTimer.SetOwner(this);
    Bind(wxEVT_TIMER, &CLinkImportDlg::OnTake, this);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Cancel(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        // The dialog is not destroyed here: Cancel lets the next take end the loop.
        event.Veto();
        Cancel();
    });
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE)
            Cancel();
        else
            event.Skip();
    });
}

CLinkImportDlg::~CLinkImportDlg()
{
    // The timer stops before the job goes, so no take runs against a released job.
    m_takeTimer.Stop();
    m_job.reset();
}

size_t CLinkImportDlg::RunImport()
{
    // With no job, as after an earlier run, the count is returned and nothing is shown.
    if (!m_job)
        return m_added;
    Show();
    {
        wxWindowDisabler others(this);
        wxGUIEventLoop loop;
        m_loop = &loop;
        // The loop pointer is set before the job starts, so any take can exit the loop.
        m_job->Start();
        m_takeTimer.StartOnce(kPauseMs);
        loop.Run();
        m_loop = nullptr;
    }
    m_takeTimer.Stop();
    m_job.reset();
    Hide();
    return m_added;
}

void CLinkImportDlg::Cancel()
{
    m_cancelled = true;
    if (m_job)
        m_job->Cancel();
}

void CLinkImportDlg::OnTake(wxTimerEvent&)
{
    if (m_done || !m_job)
        return;
    // Read before the records are taken: a job that had ended has handed over all of them.
    const bool ended = m_job->Ended();
    std::vector<std::unique_ptr<LINKINFO>> records = m_job->TakeRecords(m_mostPerTake);
    const bool more = !records.empty();
    // Records taken after a cancel are dropped without reaching the taker.
    if (!m_cancelled && more) {
        m_added += records.size();
        const auto start = std::chrono::steady_clock::now();
        m_taker(std::move(records));
        const auto took = std::chrono::steady_clock::now() - start;
        // With 8192 per take, a 20 ms take halves it to 4096, never below 1024; a 4 ms take
        // doubles it, never above 8192.
        if (took > std::chrono::milliseconds(kTakeAimMs))
            m_mostPerTake = std::max(m_mostPerTake / 2, kLeastPerTake);
        else if (took * 3 < std::chrono::milliseconds(kTakeAimMs))
            m_mostPerTake = std::min(m_mostPerTake * 2, kMostPerTake);
    }
    ShowProgress();
    // A cancelled job that has ended finishes the loop even when records were left.
    if (ended && (!more || m_cancelled)) {
        m_done = true;
        if (m_loop)
            m_loop->Exit();
        return;
    }
    // Started again only now: however long the take was, the window gets the pause to itself.
    m_takeTimer.StartOnce(m_cancelled ? 1 : kPauseMs);
}

void CLinkImportDlg::ShowProgress()
{
    const uint64_t size = m_job ? m_job->FileSize() : 0;
    const uint64_t read = m_job ? m_job->BytesRead() : 0;
    // The read count is capped at the size, and a size of 0 shows an empty bar.
    m_progress->SetValue(size > 0 ? static_cast<int>(std::min<uint64_t>(read, size) * kProgressRange / size) : 0);
    m_status->SetLabel(wxString::Format("Links added: %zu", m_added));
}
