#pragma once

#include "quillmark/core/AppData.h"
#include "quillmark/core/FormFiller.h"
#include "quillmark/core/Records.h"
#include "core/RecordSubmitSite.h"

#include <memory>
#include <string>
#include <vector>

class CJobCounter;

// Quillmark's side of the submission engine: one SEARCHENGINE record of the project with Quillmark's
// form-fill rules, triggers, answer classifier and tolerated navigation errors, the state texts of
// g_appData and its job counter.
class CQuillmarkSite : public CRecordSubmitSite<SEARCHENGINE, CFormFiller, CAppData> {
public:
    explicit CQuillmarkSite(SEARCHENGINE* site);

    bool IsManual() const override;
    bool RunsInBrowser() const override;
    void RunWorker() override;

    // Every document: a site's pages and answers may come from other hosts of the site's owner.
    bool MayFill(const std::string&) const override { return true; }
    const char* InputTrigger(const InputReading& input) const override;
    const char* AnchorTrigger(const std::string& href) const override;
    const char* ImageTrigger(const std::string& src) const override;

    int ClassifyAnswer(const std::string& text) const override;
    bool AnswerPhrases(std::vector<std::vector<std::string>>& phrases) const override;
    bool IsToleratedNavigateError(uint32_t status) const override;

    std::chrono::milliseconds TimeOut() const override { return std::chrono::milliseconds(160000); }
};

std::shared_ptr<ISubmitSite> MakeQuillmarkSite(SEARCHENGINE* site);
std::vector<std::shared_ptr<ISubmitSite>> QuillmarkSites(const std::vector<SEARCHENGINE*>& sites);
// Quillmark's count of running jobs (g_appData.m_nRunningJobs under m_mutexJobs).
CJobCounter& QuillmarkJobs();
