#include "ferncliff/core/PadSubmitSite.h"

#include "ferncliff/core/PadAnswerClassifier.h"
#include "ferncliff/core/PadData.h"
#include "ferncliff/core/PadTriggers.h"
#include "core/JobCounter.h"
#include "core/TextUtil.h"
#include "core/UrlParts.h"

namespace {

std::string SiteHost(const std::string& url)
{
    std::string host = UpperAscii(HostOfUrl(url.c_str()));
    if (host.rfind("WWW.", 0) == 0)
        host.erase(0, 4);
    return host;
}

} // namespace

bool IsSameSiteHost(const std::string& url, const std::string& siteUrl)
{
    const std::string host = SiteHost(url);
    return !host.empty() && host == SiteHost(siteUrl);
}

CPadSubmitSite::CPadSubmitSite(PADSITE* site) : m_site(site), m_filler(g_padData)
{
    m_filler.SetSite(site);
}

std::string CPadSubmitSite::GetName() const
{
    return FieldText(m_site->szname);
}

std::string CPadSubmitSite::GetUrl() const
{
    return FieldText(m_site->szurl);
}

bool CPadSubmitSite::IsManual() const
{
    return m_site->nmethod == PADSITE_MANUAL;
}

void CPadSubmitSite::LoadFieldMap(bool withFieldMap)
{
    m_filler.SetSite(withFieldMap ? m_site : nullptr);
    m_filler.LoadFieldMap();  // without a site: an empty map
    m_filler.SetSite(m_site);
}

bool CPadSubmitSite::MayFill(const std::string& documentUrl) const
{
    return IsSameSiteHost(documentUrl, GetUrl());
}

InputReading CPadSubmitSite::FillInputElement(IFormElement& element, int& step)
{
    return m_filler.FillInputElement(element, step);
}

void CPadSubmitSite::FillTextAreaElement(IFormElement& element, int& step)
{
    m_filler.FillTextAreaElement(element, step);
}

void CPadSubmitSite::FillSelectElement(IFormElement& element)
{
    m_filler.FillSelectElement(element);
}

const char* CPadSubmitSite::InputTrigger(const InputReading& input) const
{
    // The first trigger that holds presses the input; a second one on the same input would press it again.
    const std::vector<PadTriggerPress> presses = PadInputTriggers(input, *m_site);
    return presses.empty() ? nullptr : presses.front().message;
}

const char* CPadSubmitSite::AnchorTrigger(const std::string& href) const
{
    return PadAnchorTriggerHolds(href, *m_site) ? kPadAnchorTriggerMessage : nullptr;
}

int CPadSubmitSite::ClassifyAnswer(const std::string& text) const
{
    return ClassifyPadAnswer(text.c_str(), m_site);
}

bool CPadSubmitSite::AnswerPhrases(std::vector<std::vector<std::string>>& phrases) const
{
    return PadAnswerPhrases(m_site, phrases);
}

bool CPadSubmitSite::IsToleratedNavigateError(uint32_t status) const
{
    return IsPadToleratedNavigateError(status);
}

void CPadSubmitSite::WriteMessage(const std::string& message)
{
    CopyField(m_site->szerrormsg, message);
}

std::string CPadSubmitSite::GetMessage() const
{
    return FieldText(m_site->szerrormsg);
}

void CPadSubmitSite::WriteEnd(SiteEnd end)
{
    switch (end) {
    case SiteEnd::Success:
        CopyField(m_site->szstate, g_padData.m_strSubmitOK);
        CopyField(m_site->szerrormsg, g_padData.m_strSubmitOK);
        break;
    case SiteEnd::Already:
        CopyField(m_site->szstate, g_padData.m_strSubmitOK);
        CopyField(m_site->szerrormsg, g_padData.m_strAlreadySubmitted);
        break;
    case SiteEnd::ErrorPage:
        CopyField(m_site->szstate, g_padData.m_strSubmitError);
        CopyField(m_site->szerrormsg, kErrorPageMessage);
        break;
    case SiteEnd::TimeOut:
        CopyField(m_site->szstate, g_padData.m_strSubmitError);
        CopyField(m_site->szerrormsg, kTimeOutMessage);
        break;
    }
}

void CPadSubmitSite::WriteFailure(const std::string& message)
{
    CopyField(m_site->szstate, g_padData.m_strSubmitError);
    CopyField(m_site->szerrormsg, message);
}

bool CPadSubmitSite::Succeeded() const
{
    return FieldText(m_site->szstate) == g_padData.m_strSubmitOK;
}

uint32_t CPadSubmitSite::GetNotify() const
{
    return m_site->hnotify;
}

void CPadSubmitSite::SetNotify(uint32_t target)
{
    m_site->hnotify = target;
}

CJobCounter& CPadSubmitSite::Jobs() const
{
    return PadJobs();
}

std::chrono::milliseconds CPadSubmitSite::TimeOut() const
{
    return kPadSubmitTimeout;
}

std::shared_ptr<ISubmitSite> MakePadSubmitSite(PADSITE* site)
{
    if (!site)
        return nullptr;
    return std::make_shared<CPadSubmitSite>(site);
}

std::vector<std::shared_ptr<ISubmitSite>> PadSubmitSites(const std::vector<PADSITE*>& sites)
{
    std::vector<std::shared_ptr<ISubmitSite>> out;
    out.reserve(sites.size());
    for (PADSITE* site : sites)
        out.push_back(MakePadSubmitSite(site));
    return out;
}

CJobCounter& PadJobs()
{
    return g_padData.Jobs();
}
