/*
 * Adapts one SEARCHENGINE record to the submit-site interface: the record's submit method and
 * trigger text decide which input, link or image on a page counts as its submit control. HTTP GET
 * sites run SubmitByHttpGet on a thread instead of a browser. The factories wrap one or many
 * records, and jobs are counted in g_appData.
 */
#include "quillmark/core/QuillmarkSite.h"

#include "quillmark/core/AnswerClassifier.h"
#include "quillmark/core/QuillmarkQueries.h"
#include "core/TextUtil.h"

#include <thread>

CQuillmarkSite::CQuillmarkSite(SEARCHENGINE* site) : CRecordSubmitSite(site, g_appData) {}

bool CQuillmarkSite::IsManual() const
{
    return m_site->nmethod == SUBMIT_MANUAL;
}

bool CQuillmarkSite::RunsInBrowser() const
{
    return m_site->nmethod != SUBMIT_HTTPGET;
}

// The thread is detached, so the caller never waits for it; m_site is handed over as a raw pointer
// and must stay valid while the worker runs.
void CQuillmarkSite::RunWorker()
{
    // The worker counts itself once it runs.
    std::thread(SubmitByHttpGet, m_site).detach();
}

// Checked in order: an image under SUBMIT_BUTTON matches by upper-cased name or by src containing
// the trigger; under SUBMIT_ANYBUTTON any submit or button matches; under SUBMIT_BUTTON a button
// matches by upper-cased value. Null means not the trigger.
const char* CQuillmarkSite::InputTrigger(const InputReading& input) const
{
    const std::string trigger = FieldText(m_site->sztrigger);
    const int method = m_site->nmethod;
    const bool isImage = input.type.find("IMAGE") != std::string::npos;
    const bool isButton = input.type.find("SUBMIT") != std::string::npos || input.type.find("BUTTON") != std::string::npos;

    if (method == SUBMIT_BUTTON && isImage && !trigger.empty() &&
        (input.name == UpperAscii(trigger) || input.src.find(trigger) != std::string::npos))
        return "Submit request.";
    if (method == SUBMIT_ANYBUTTON && isButton)
        return "Send submit request.";
    if (method == SUBMIT_BUTTON && isButton && !trigger.empty() && input.value == UpperAscii(trigger))
        return "Submit request.";
    return nullptr;
}

const char* CQuillmarkSite::AnchorTrigger(const std::string& href) const
{
    // An empty trigger would be found in every href, so it matches nothing.
    if (m_site->sztrigger[0] == '\0')
        return nullptr;
    const int method = m_site->nmethod;
    if (method != SUBMIT_IMAGE && method != SUBMIT_BUTTON && method != SUBMIT_ANYBUTTON)
        return nullptr;
    // The Abacho sites press the image inside their link, never the link itself.
    if (FieldText(m_site->szname).find("Abacho") != std::string::npos)
        return nullptr;
    return href.find(FieldText(m_site->sztrigger)) != std::string::npos ? "Send submit request." : nullptr;
}

const char* CQuillmarkSite::ImageTrigger(const std::string& src) const
{
    if (m_site->nmethod != SUBMIT_IMAGE || m_site->sztrigger[0] == '\0')
        return nullptr;
    return src.find(FieldText(m_site->sztrigger)) != std::string::npos ? "Send submit request." : nullptr;
}

int CQuillmarkSite::ClassifyAnswer(const std::string& text) const
{
    return ::ClassifyAnswer(text.c_str(), m_site);
}

bool CQuillmarkSite::AnswerPhrases(std::vector<std::vector<std::string>>& phrases) const
{
    return QuillmarkAnswerPhrases(m_site, phrases);
}

bool CQuillmarkSite::IsToleratedNavigateError(uint32_t status) const
{
    // This status passes for every site; each other status passes only for the one site name it is
    // paired with, matched exactly.
    if (status == 0x800C0005)
        return true;
    const std::string name = FieldText(m_site->szname);
    return (status == 404 && name == "Bellnet") || (status == 500 && name == "MSN") ||
           (status == 404 && name == "Exploit") || (status == 400 && name == "Freeaddurl");
}

std::shared_ptr<ISubmitSite> MakeQuillmarkSite(SEARCHENGINE* site)
{
    return MakeRecordSubmitSite<CQuillmarkSite>(site);
}

std::vector<std::shared_ptr<ISubmitSite>> QuillmarkSites(const std::vector<SEARCHENGINE*>& sites)
{
    return MakeRecordSubmitSites<CQuillmarkSite>(sites);
}

CJobCounter& QuillmarkJobs()
{
    return g_appData.Jobs();
}
