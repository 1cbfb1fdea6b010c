#pragma once

#include "ferncliff/core/PadFormFiller.h"
#include "ferncliff/core/PadRecords.h"
#include "core/SubmitSite.h"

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
class CPadSubmitSite : public ISubmitSite {
public:
    explicit CPadSubmitSite(PADSITE* site);

    PADSITE* Record() const { return m_site; }

    void* GetRecord() const override { return m_site; }
    std::string GetName() const override;
    std::string GetUrl() const override;
    bool IsManual() const override;

    void LoadFieldMap(bool withFieldMap) override;
    bool MayFill(const std::string& documentUrl) const override;
    InputReading FillInputElement(IFormElement& element, int& step) override;
    void FillTextAreaElement(IFormElement& element, int& step) override;
    void FillSelectElement(IFormElement& element) override;
    // One press at most: the first input trigger that holds.
    const char* InputTrigger(const InputReading& input) const override;
    const char* AnchorTrigger(const std::string& href) const override;
    // Download sites press no images outside inputs.
    const char* ImageTrigger(const std::string&) const override { return nullptr; }

    int ClassifyAnswer(const std::string& text) const override;
    bool AnswerPhrases(std::vector<std::vector<std::string>>& phrases) const override;
    bool IsToleratedNavigateError(uint32_t status) const override;

    void WriteMessage(const std::string& message) override;
    std::string GetMessage() const override;
    void WriteEnd(SiteEnd end) override;
    void WriteFailure(const std::string& message) override;
    bool Succeeded() const override;
    uint32_t GetNotify() const override;
    void SetNotify(uint32_t target) override;

    CJobCounter& Jobs() const override;
    std::chrono::milliseconds TimeOut() const override;

private:
    PADSITE* m_site;
    CPadFormFiller m_filler;
};

std::shared_ptr<ISubmitSite> MakePadSubmitSite(PADSITE* site);
std::vector<std::shared_ptr<ISubmitSite>> PadSubmitSites(const std::vector<PADSITE*>& sites);
// Ferncliff's count of running jobs (g_padData.m_nRunningJobs under m_mutexJobs).
CJobCounter& PadJobs();
// Whether two addresses name the same host, a leading "www." aside (letter case and ports do not count).
// An address without a host matches nothing.
bool IsSameSiteHost(const std::string& url, const std::string& siteUrl);
