#pragma once

class CJobCounter;

// Brings every background job to rest before the project's records are released: New, Open and the
// program's exit call it first, and free records only after it has returned.
//
// 1. Sets g_eventStop, so that every job that polls it ends (browser jobs, searches, link workers).
// 2. Destroys every hidden submission window at once; each uncounts its job as it goes and leaves its
//    site record as it was.
// 3. Waits until the program's job counter is 0. Workers that do not poll the stop event (Quillmark's
//    HTTP GET submissions) end by their own time-outs. The wait sleeps on the calling thread and runs no
//    event loop, so no other user-interface event comes in meanwhile; workers never need the UI thread
//    to finish.
//
// Call on the UI thread, from a command handler (never from a callback of a submission window or its
// browser). Browser tabs that fill a site are the browser pane's business: CBrowseView::DetachAllSites.
// The stop event stays set; the next job started resets it.
void StopBackgroundWork(CJobCounter& jobs);
