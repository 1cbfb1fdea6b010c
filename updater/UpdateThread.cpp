/*
 * Runs one web update on the worker thread and reports its outcome to the user and the dialog.
 */
#include "updater/UpdateThread.h"

#include "updater/UpdateEvents.h"
#include "updater/WebUpdater.h"
#include "core/MessageBox.h"

int UpdateThreadProc(CUpdateTarget* dialog, const UPDATERCONFIG& config)
{
    {
        CWebUpdater updater(dialog, config.serverBase + "/update.txt", config.serverBase + "/update/halvyn.cab");
        updater.Configure(config);
        int result = updater.Run();
        if (result == UPDATE_DONE) {
            ShowMessage("The application was updated and will be available next time you run it.");
            dialog->PostMessage(WM_CLOSE_REQUEST, 0, 0);
        } else if (!g_eventCancel.IsSet()) {
            ShowMessage("No update version to download at this time.");
        }
    }
    // Posted outside the block, so the updater is already destroyed when the dialog joins the
    // worker and ends.
    dialog->PostMessage(WM_UPDATE_DONE, 0, 0);
    return 0;
}
