// Submission of one site of the HTTP GET method: the site's address template, filled with the
// website's address, is fetched once on a worker of its own. The page that comes back is not read: a
// failed fetch or an error status is "Submit-Error", any other answer "Submit-OK". The dispatcher
// learns the outcome through WM_SUBMIT_STATUS.

#include "quillmark/core/QuillmarkQueries.h"

#include "quillmark/core/AppData.h"
#include "quillmark/core/Records.h"
#include "core/Messages.h"
#include "core/TextUtil.h"
#include "core/WebQueries.h"
#include "platform/NotifyTarget.h"

#include <string>
#include <vector>

namespace {

constexpr size_t kSubmitUrlSize = 512;
constexpr size_t kSubmitAnswerSize = 32768;

}  // namespace

int SubmitByHttpGet(SEARCHENGINE* site)
{
    g_appData.Jobs().Add(+1);

    char url[kSubmitUrlSize];
    CopyField(url, site->sztrigger);
    ExpandUrlTemplate(url, sizeof url, g_appData.m_szurl);

    // A transport failure or an error status (400 and above) is an error; any other answer counts as
    // accepted, whatever its page says.
    std::vector<char> answer(kSubmitAnswerSize);
    size_t stored = 0;
    char errorText[kInternetErrorTextSize] = "";
    long status = 0;
    const int result = HttpGetToBufferWith(url, answer.data(), answer.size(), &stored, errorText, nullptr, &status);
    if (result == HTTPGET_OK && status < 400) {
        CopyField(site->szstate, g_appData.m_strSubmitOK);
        CopyField(site->szerrormsg, g_appData.m_strSubmitOK);
    } else {
        CopyField(site->szstate, g_appData.m_strSubmitError);
        // An error status names the failure, also when its page then broke off. A read that failed after
        // the answer began leaves errorText empty: the thread's last client error says what happened.
        if (status >= 400) {
            CopyField(site->szerrormsg, "HTTP status " + std::to_string(status));
        } else {
            if (errorText[0] == '\0')
                GetInternetErrorText(errorText);
            CopyField(site->szerrormsg, errorText);
        }
    }

    PostNotify(site->hnotify, WM_SUBMIT_STATUS, site, 1);
    g_appData.Jobs().Add(-1);
    return 0;
}
