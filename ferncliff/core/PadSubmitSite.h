#pragma once

#include "ferncliff/core/PadData.h"
#include "ferncliff/core/PadFormFiller.h"
#include "ferncliff/core/PadRecords.h"
#include "core/RecordSubmitSite.h"

#include <memory>
#include <string>
#include <vector>

class CJobCounter;

// Ferncliff's side of the submission engine: one PADSITE record of g_padData with the PAD rules, the
// download sites' triggers, ClassifyPadAnswer, the 150-second time-out, the tolerated navigation error,
// the state texts of g_padData and its job counter.
//
// A document is filled and pressed only when its host is the site's host (a leading "www." aside), so
// that the description and the account's password never go into another site's forms.
class CPadSubmitSite : public CRecordSubmitSite<PADSITE, CPadFormFiller, CPadData> {
public:
    explicit CPadSubmitSite(PADSITE* site);

    bool IsManual() const override;

    bool MayFill(const std::string& documentUrl) const override;
    // One press at most: the first input trigger that holds.
    const char* InputTrigger(const InputReading& input) const override;
    const char* AnchorTrigger(const std::string& href) const override;
    // Download sites press no images outside inputs.
    const char* ImageTrigger(const std::string&) const override { return nullptr; }

    int ClassifyAnswer(const std::string& text) const override;
    bool AnswerPhrases(std::vector<std::vector<std::string>>& phrases) const override;
    bool IsToleratedNavigateError(uint32_t status) const override;

    std::chrono::milliseconds TimeOut() const override;
};

std::shared_ptr<ISubmitSite> MakePadSubmitSite(PADSITE* site);
std::vector<std::shared_ptr<ISubmitSite>> PadSubmitSites(const std::vector<PADSITE*>& sites);
// Ferncliff's count of running jobs (g_padData.m_nRunningJobs under m_mutexJobs).
CJobCounter& PadJobs();
// Whether two addresses name the same host, a leading "www." aside (letter case and ports do not count).
// An address without a host matches nothing.
bool IsSameSiteHost(const std::string& url, const std::string& siteUrl);
