#include "quillmark/core/QuillmarkQueries.h"

#include "quillmark/core/AppData.h"
#include "quillmark/core/Records.h"
#include "core/Messages.h"
#include "core/TextUtil.h"
#include "core/WebQueries.h"
#include "platform/NotifyTarget.h"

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

    // Only a transport failure is an error: whatever page the site answers with counts as accepted.
    std::vector<char> answer(kSubmitAnswerSize);
    size_t stored = 0;
    char errorText[kInternetErrorTextSize] = "";
    if (HttpGetToBuffer(url, answer.data(), answer.size(), &stored, errorText) == HTTPGET_OK) {
        CopyField(site->szstate, g_appData.m_strSubmitOK);
        CopyField(site->szerrormsg, g_appData.m_strSubmitOK);
    } else {
        CopyField(site->szstate, g_appData.m_strSubmitError);
        CopyField(site->szerrormsg, errorText);
    }

    PostNotify(site->hnotify, WM_SUBMIT_STATUS, site, 1);
    g_appData.Jobs().Add(-1);
    return 0;
}
