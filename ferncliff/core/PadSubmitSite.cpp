#include "ferncliff/core/PadSubmitSite.h"

#include "ferncliff/core/PadAnswerClassifier.h"
#include "ferncliff/core/PadData.h"
#include "ferncliff/core/PadTriggers.h"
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
    // Testing only the first host for emptiness is enough, because an empty host could equal the
    // other one only if that one were empty too.
    return !host.empty() && host == SiteHost(siteUrl);
}

CPadSubmitSite::CPadSubmitSite(PADSITE* site) : CRecordSubmitSite(site, g_padData) {}

bool CPadSubmitSite::IsManual() const
{
    return m_site->nmethod == PADSITE_MANUAL;
}

bool CPadSubmitSite::MayFill(const std::string& documentUrl) const
{
    return IsSameSiteHost(documentUrl, GetUrl());
}

const char* CPadSubmitSite::InputTrigger(const InputReading& input) const
{
    // The first trigger that holds presses the input; a second one on the same input would press it again.
    const std::vector<PadTriggerPress> presses = PadInputTriggers(input, *m_site);
    // front() is the first press in PadInputTriggers' test order. For example, an image input
    // whose name and source both equal szstep2 yields the image-name press's message, and the
    // image-source press is dropped.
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

std::chrono::milliseconds CPadSubmitSite::TimeOut() const
{
    return kPadSubmitTimeout;
}

std::shared_ptr<ISubmitSite> MakePadSubmitSite(PADSITE* site)
{
    return MakeRecordSubmitSite<CPadSubmitSite>(site);
}

std::vector<std::shared_ptr<ISubmitSite>> PadSubmitSites(const std::vector<PADSITE*>& sites)
{
    return MakeRecordSubmitSites<CPadSubmitSite>(sites);
}

CJobCounter& PadJobs()
{
    return g_padData.Jobs();
}
