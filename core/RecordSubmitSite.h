#pragma once

#include "core/JobCounter.h"
#include "core/SubmitSite.h"
#include "core/SubmitterData.h"
#include "core/TextUtil.h"

#include <memory>
#include <string>
#include <vector>

// The part of a program's engine site that is the same over either program's site record (szname,
// szurl, szstate, szerrormsg, hnotify) with its form filler and data: the record's texts and
// notification target, the fill rules, the state texts of the program's data and its job counter.
// The program adds which sites are manual, its triggers, classifier, tolerated errors and time-out.
template <class Site, class Filler, class Data>
class CRecordSubmitSite : public ISubmitSite {
public:
    CRecordSubmitSite(Site* site, Data& data) : m_site(site), m_data(data), m_filler(data) { m_filler.SetSite(site); }

    Site* Record() const { return m_site; }

    void* GetRecord() const override { return m_site; }
    std::string GetName() const override { return FieldText(m_site->szname); }
    std::string GetUrl() const override { return FieldText(m_site->szurl); }

    void LoadFieldMap(bool withFieldMap) override
    {
        m_filler.SetSite(withFieldMap ? m_site : nullptr);
        m_filler.LoadFieldMap();  // without a site: an empty map
        m_filler.SetSite(m_site);
    }
    InputReading FillInputElement(IFormElement& element, int& step) override
    {
        return m_filler.FillInputElement(element, step);
    }
    void FillTextAreaElement(IFormElement& element, int& step) override { m_filler.FillTextAreaElement(element, step); }
    void FillSelectElement(IFormElement& element) override { m_filler.FillSelectElement(element); }

    void WriteMessage(const std::string& message) override { CopyField(m_site->szerrormsg, message); }
    std::string GetMessage() const override { return FieldText(m_site->szerrormsg); }
    void WriteEnd(SiteEnd end) override
    {
        const CSubmitterData& texts = m_data;  // the program's state texts
        const bool failed = end == SiteEnd::ErrorPage || end == SiteEnd::TimeOut;
        CopyField(m_site->szstate, failed ? texts.m_strSubmitError : texts.m_strSubmitOK);
        switch (end) {
        case SiteEnd::Success:
            CopyField(m_site->szerrormsg, texts.m_strSubmitOK);
            break;
        case SiteEnd::Already:
            CopyField(m_site->szerrormsg, texts.m_strAlreadySubmitted);
            break;
        case SiteEnd::ErrorPage:
            CopyField(m_site->szerrormsg, kErrorPageMessage);
            break;
        case SiteEnd::TimeOut:
            CopyField(m_site->szerrormsg, kTimeOutMessage);
            break;
        }
    }
    void WriteFailure(const std::string& message) override
    {
        CopyField(m_site->szstate, m_data.m_strSubmitError);
        CopyField(m_site->szerrormsg, message);
    }
    bool Succeeded() const override
    {
        return FieldText(m_site->szstate) == m_data.m_strSubmitOK;
    }
    uint32_t GetNotify() const override { return m_site->hnotify; }
    void SetNotify(uint32_t target) override { m_site->hnotify = target; }

    CJobCounter& Jobs() const override { return m_data.Jobs(); }

protected:
    Site* const m_site;
    Data& m_data;
    Filler m_filler;
};

// The engine site of a record (none for a null record), and one for each record in order.
template <class SubmitSite, class Site>
std::shared_ptr<ISubmitSite> MakeRecordSubmitSite(Site* site)
{
    if (!site)
        return nullptr;
    return std::make_shared<SubmitSite>(site);
}

template <class SubmitSite, class Site>
std::vector<std::shared_ptr<ISubmitSite>> MakeRecordSubmitSites(const std::vector<Site*>& sites)
{
    std::vector<std::shared_ptr<ISubmitSite>> out;
    out.reserve(sites.size());
    for (Site* site : sites)
        out.push_back(MakeRecordSubmitSite<SubmitSite>(site));
    return out;
}
