#pragma once

#include "updater/UpdaterConfig.h"

class CUpdateTarget;

// The update worker: runs one update for the dialog, shows the final message and posts
// WM_UPDATE_DONE to the dialog (after WM_CLOSE_REQUEST when the programs were replaced). When the
// user has cancelled, a run that did not replace the programs ends without a message. Returns 0.
int UpdateThreadProc(CUpdateTarget* dialog, const UPDATERCONFIG& config);
