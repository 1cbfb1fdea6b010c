/*
 * Runs one batch of automatic submissions in a modal dialog. START arms a timer, and each tick
 * starts at most one site from m_sites, in order. A site is started either as its own worker or as
 * a CChildThread with a hidden browser window. Each job's reports reach the registered notify
 * target, are queued as EVT_SUBMIT_STATUS events onto the UI thread, and end in OnSubmitStatus,
 * which counts each record's end once. When the counted ends equal the expected number, FinishRun
 * stops the timer and turns START into OK. g_eventStop and the static animation frame are shared
 * with the rest of the program.
 */
#include "core/AutoSubmitDlg.h"
#include "core/TextUtil.h"

#include "core/ChildThread.h"
#include "core/JobCounter.h"
#include "core/MessageBox.h"
#include "core/Messages.h"
#include "core/StopEvent.h"
#include "core/UrlParts.h"
#include "platform/NotifyTarget.h"

#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/gauge.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Carries a report to the UI thread: the site's record as payload and the report's lParam as the
// extra long.
wxDEFINE_EVENT(EVT_SUBMIT_STATUS, wxThreadEvent);

// StartNextSite waits while the program's job counter is at or above this.
constexpr int kMaxRunningJobs = 5;
constexpr int kTimerId = 1;
// These indices match the order in which OnInitDialog adds RowIcon(0..2) to the image list.
enum { kIconRunning = 0, kIconOk = 1, kIconError = 2 };

wxString Utf8(const std::string& s)
{
    return wxString::FromUTF8(s.c_str());
}

// The row icons: running (a blue dot), ended "Submit-OK" (a green tick), ended otherwise (a red cross).
wxBitmap RowIcon(int which)
{
    // Drawn on an opaque background: memory DCs on GTK do not keep alpha reliably.
    wxBitmap bitmap(16, 16, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    switch (which) {
    case kIconRunning:
        dc.SetBrush(wxBrush(wxColour(40, 100, 210)));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawCircle(8, 8, 5);
        break;
    case kIconOk:
        dc.SetPen(wxPen(wxColour(20, 150, 40), 3));
        dc.DrawLine(3, 8, 7, 12);
        dc.DrawLine(7, 12, 13, 4);
        break;
    default:
        dc.SetPen(wxPen(wxColour(200, 30, 30), 3));
        dc.DrawLine(4, 4, 12, 12);
        dc.DrawLine(12, 4, 4, 12);
        break;
    }
    // Releases the bitmap from the DC so the image list or static bitmap can use it.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

// Frame n of the activity animation: a ring of six dots with dot n highlighted.
wxBitmap AnimationFrame(int n)
{
    wxBitmap bitmap(32, 32, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.Clear();
    dc.SetPen(*wxTRANSPARENT_PEN);
    for (int i = 0; i < 6; ++i) {
        // Dots are 60 degrees apart, starting at the top: i=0 gives (16, 6), i=1 gives
        // (16+round(8.66), 16-5) = (25, 11).
        const double angle = i * M_PI / 3.0 - M_PI / 2.0;
        const int x = 16 + static_cast<int>(std::lround(10 * std::cos(angle)));
        const int y = 16 + static_cast<int>(std::lround(10 * std::sin(angle)));
        dc.SetBrush(wxBrush(i == n ? wxColour(40, 100, 210) : wxColour(170, 180, 200)));
        dc.DrawCircle(x, y, i == n ? 4 : 3);
    }
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

} // namespace

// One counter shared by every instance of the dialog, so a second dialog continues where the last
// stopped.
int CAutoSubmitDlg::m_nAnimFrame = 0;

CAutoSubmitDlg::CAutoSubmitDlg(std::vector<std::shared_ptr<ISubmitSite>> sites, wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Auto Submit", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_sites(std::move(sites)),
      m_timer(this, kTimerId)
{
    m_list = new wxListCtrl(this, IDC_AUTOSUBMIT_LIST, wxDefaultPosition, wxSize(400, 220),
                            wxLC_REPORT | wxLC_SINGLE_SEL | wxBORDER_SUNKEN);

    // Two columns, label then control; AddGrowableCol(1) lets the controls take the extra width.
    auto* grid = new wxFlexGridSizer(2, wxSize(8, 4));
    auto addRow = [&](const char* label, wxWindow* control) {
        grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(control, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    };
    // Range 1 until OnInitDialog sets it to the site count.
    m_progress = new wxGauge(this, IDC_AUTOSUBMIT_PROGRESS, 1, wxDefaultPosition, wxSize(200, -1));
    m_total = new wxStaticText(this, IDC_AUTOSUBMIT_TOTAL, "0");
    m_processed = new wxStaticText(this, IDC_AUTOSUBMIT_PROCESSED, "0");
    m_succeeded = new wxStaticText(this, IDC_AUTOSUBMIT_SUCCEEDED, "0");
    m_failed = new wxStaticText(this, IDC_AUTOSUBMIT_FAILED, "0");
    m_time = new wxStaticText(this, IDC_AUTOSUBMIT_TIME, "0");
    addRow("Progress:", m_progress);
    addRow("Total :", m_total);
    addRow("Processed:", m_processed);
    addRow("Succesed:", m_succeeded);
    addRow("Error:", m_failed);
    addRow("Time used:", m_time);
    grid->AddGrowableCol(1);

    for (int i = 0; i < 6; ++i)
        m_animFrames.push_back(AnimationFrame(i));
    // Hidden until the first tick shows it and lays the dialog out again.
    m_animation = new wxStaticBitmap(this, IDC_AUTOSUBMIT_ANIMATION, m_animFrames[0]);
    m_animation->Hide();

    m_start = new wxButton(this, IDC_AUTOSUBMIT_START, "START");
    auto* cancel = new wxButton(this, wxID_CANCEL, "Cancel");

    auto* middle = new wxBoxSizer(wxHORIZONTAL);
    middle->Add(grid, 1, wxEXPAND | wxRIGHT, 12);
    middle->Add(m_animation, 0, wxALIGN_CENTER_VERTICAL);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(m_start, 0, wxRIGHT, 8);
    buttons->Add(cancel, 0);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(m_list, 1, wxEXPAND | wxALL, 8);
    top->Add(middle, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    top->Add(buttons, 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(top);

    m_start->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedStart(); });
    cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedCancel(); });
    Bind(wxEVT_CLOSE_WINDOW, &CAutoSubmitDlg::OnCloseWindow, this);
    Bind(wxEVT_CHAR_HOOK, &CAutoSubmitDlg::OnCharHook, this);
    Bind(wxEVT_TIMER, &CAutoSubmitDlg::OnTimer, this, kTimerId);
    Bind(EVT_SUBMIT_STATUS, &CAutoSubmitDlg::OnStatusEvent, this);

    // The jobs post to this id; it is unregistered before the dialog goes, so later posts are dropped.
    m_notifyId = RegisterNotifyTarget([this](uint32_t message, void* wParam, intptr_t lParam) {
        if (message != WM_SUBMIT_STATUS)
            return;
        // wxQueueEvent takes ownership of the heap event and delivers it on the UI thread,
        // whichever thread calls this callback.
        auto* event = new wxThreadEvent(EVT_SUBMIT_STATUS);
        event->SetPayload<void*>(wParam);
        // OnSubmitStatus treats 1 as the site's end and any other value as a progress message.
        event->SetExtraLong(static_cast<long>(lParam));
        wxQueueEvent(this, event);
    });

    // Runs after every control exists, because it fills the labels, gauge and list.
    OnInitDialog();
}

CAutoSubmitDlg::~CAutoSubmitDlg()
{
    UnregisterNotifyTarget(m_notifyId);
    m_timer.Stop();
    // SetImageList does not take ownership of the image list, so the dialog frees it itself.
    delete m_images;
}

void CAutoSubmitDlg::OnInitDialog()
{
    const int total = static_cast<int>(m_sites.size());
    m_total->SetLabel(wxString::Format("%d", total));
    ShowCounters();
    // A dialog with no sites still gets a valid gauge range of 1.
    m_progress->SetRange(total > 0 ? total : 1);
    m_progress->SetValue(0);

    m_list->AppendColumn("Search Engine", wxLIST_FORMAT_LEFT, 100);
    m_list->AppendColumn("State", wxLIST_FORMAT_LEFT, 280);
    m_images = new wxImageList(16, 16, true, 3);
    for (int i = 0; i < 3; ++i)
        m_images->Add(RowIcon(i));
    m_list->SetImageList(m_images, wxIMAGE_LIST_SMALL);
}

void CAutoSubmitDlg::ShowCounters()
{
    m_processed->SetLabel(wxString::Format("%d", m_nProcessed));
    m_failed->SetLabel(wxString::Format("%d", m_nFailed));
    m_succeeded->SetLabel(wxString::Format("%d", m_nSucceeded));
}

void CAutoSubmitDlg::ShowElapsed(long long seconds)
{
    char text[32];
    // Hours wrap at 24: 90061 s (25 h 1 min 1 s) shows "01:01:01".
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>((seconds / 3600) % 24),
                  static_cast<int>((seconds / 60) % 60), static_cast<int>(seconds % 60));
    m_time->SetLabel(text);
    // Repaints at once rather than waiting for the next idle paint.
    m_time->Refresh();
    m_time->Update();
}

void CAutoSubmitDlg::OnBnClickedStart()
{
    // Only FinishRun sets this caption, so the second press closes the dialog.
    if (m_start->GetLabel() == "OK") {
        SetReturnCode(wxID_OK);
        EndDialog(wxID_OK);
        return;
    }
    m_nProcessed = m_nSucceeded = m_nFailed = 0;
    m_ended.clear();
    m_progress->SetValue(0);
    // Clears a stop left from an earlier cancel or StopBackgroundWork, so this run's jobs do not
    // end at once.
    g_eventStop.Reset();
    ShowCounters();
    m_list->DeleteAllItems();
    ShowElapsed(0);
    // A run is started once per dialog.
    m_start->Disable();
    m_timeStart = std::time(nullptr);
    m_nExpected = 0;
    // Counts exactly the sites for which StartNextSite adds a row and starts a job; OnSubmitStatus
    // finishes the run when this many ends are counted.
    for (const auto& site : m_sites)
        if (site && !site->IsManual())
            ++m_nExpected;
    // A run with nothing to submit ends at once instead of ticking for ever.
    if (m_nExpected == 0) {
        FinishRun();
        return;
    }
    // The first site starts at the first tick, one period after START.
    m_timer.Start(m_tickPeriod, wxTIMER_CONTINUOUS);
}

void CAutoSubmitDlg::OnBnClickedCancel()
{
    // Running jobs that poll the stop event end; the stopped timer starts no further site.
    g_eventStop.Set();
    m_timer.Stop();
    SetReturnCode(wxID_CANCEL);
    EndDialog(wxID_CANCEL);
}

void CAutoSubmitDlg::OnOK()
{
    m_timer.Stop();
    SetReturnCode(wxID_OK);
    EndDialog(wxID_OK);
}

void CAutoSubmitDlg::OnCloseWindow(wxCloseEvent&)
{
    OnBnClickedCancel();
}

void CAutoSubmitDlg::OnCharHook(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
        // Enter on a push button presses that button; elsewhere it is IDOK.
        if (!wxDynamicCast(wxWindow::FindFocus(), wxButton)) {
            OnOK();
            return;
        }
    }
    // Other keys, Esc among them, go on to the dialog's default handling.
    event.Skip();
}

void CAutoSubmitDlg::OnTimer(wxTimerEvent&)
{
    Tick();
}

void CAutoSubmitDlg::Tick()
{
    // Starting comes before the animation, so a tick that starts a site also shows the time it was
    // started.
    StartNextSite();
    m_animation->SetBitmap(m_animFrames[m_nAnimFrame]);
    if (!m_animation->IsShown()) {
        m_animation->Show();
        Layout();
    }
    // The frame index cycles 0 to 5.
    m_nAnimFrame = (m_nAnimFrame + 1) % 6;
    m_animation->Refresh(true);
    m_animation->Update();
}

void CAutoSubmitDlg::StartNextSite()
{
    ShowElapsed(static_cast<long long>(std::time(nullptr) - m_timeStart));

    const int total = static_cast<int>(m_sites.size());
    // Once every site is started, ticks only update the time and the animation until the last end
    // arrives.
    if (m_nNext >= total)
        return;
    const std::shared_ptr<ISubmitSite>& site = m_sites[static_cast<size_t>(m_nNext)];
    // An empty slot is passed over.
    if (!site) {
        ++m_nNext;
        return;
    }
    // m_nNext stays put, so the same site is tried again on the next tick.
    if (site->Jobs().Get() >= kMaxRunningJobs)
        return;
    ++m_nNext;
    // Set before the job starts, so its first report already reaches this dialog.
    site->SetNotify(m_notifyId);
    // The callers never hand in a manual site; one would be passed over without a row or a count.
    if (site->IsManual())
        return;

    // The row is keyed by the record pointer, which OnSubmitStatus matches against the row data.
    const long row = m_list->InsertItem(m_list->GetItemCount(), Utf8(site->GetName()), kIconRunning);
    m_list->SetItem(row, 1, Utf8("Connect to " + HostOfUrl(site->GetUrl().c_str())));
    m_list->SetItemPtrData(row, reinterpret_cast<wxUIntPtr>(site->GetRecord()));

    // The browser job deletes itself when its window goes, so no pointer to it is kept.
    if (!site->RunsInBrowser()) {
        // The worker counts itself once it runs; the next tick comes long after.
        site->RunWorker();
    } else {
        (new CChildThread(site, true))->CreateThread();
    }
}

void CAutoSubmitDlg::OnStatusEvent(wxThreadEvent& event)
{
    OnSubmitStatus(event.GetPayload<void*>(), event.GetExtraLong());
}

void CAutoSubmitDlg::OnSubmitStatus(void* record, intptr_t lParam)
{
    // Reports for a record not in m_sites are dropped.
    ISubmitSite* site = nullptr;
    for (const auto& s : m_sites)
        if (s && s->GetRecord() == record)
            site = s.get();
    if (!site)
        return;
    // A site's end is counted once, whatever its job reports.
    const bool ended = lParam == 1 && m_ended.insert(record).second;
    if (lParam == 1 && !ended)
        return;
    // Success is read only when the end is first counted; progress reports never change the
    // counters.
    const bool ok = ended && site->Succeeded();
    // Progress and end reports both update the message of the site's row; only an end changes the
    // icon.
    for (int i = 0; i < m_list->GetItemCount(); ++i) {
        if (m_list->GetItemData(i) != reinterpret_cast<wxUIntPtr>(record))
            continue;
        m_list->SetItem(i, 1, Utf8(site->GetMessage()));
        if (ended)
            m_list->SetItemImage(i, ok ? kIconOk : kIconError);
    }
    if (!ended)
        return;

    ++m_nProcessed;
    // Clamped to the range in case more ends are counted than the gauge was sized for.
    m_progress->SetValue(std::min(m_nProcessed, m_progress->GetRange()));
    if (ok)
        ++m_nSucceeded;
    else
        ++m_nFailed;
    ShowCounters();

    // With four entries, one of them null, m_nExpected is 3, and the third counted end finishes
    // the run.
    if (m_nProcessed == m_nExpected)
        FinishRun();
}

void CAutoSubmitDlg::FinishRun()
{
    m_timer.Stop();
    char text[128];
    std::snprintf(text, sizeof text, "Submit finished, %d sucessed, %d error.", m_nSucceeded, m_nFailed);
    ShowMessage(text);
    m_start->SetLabel("OK");
    m_start->Enable();
}
