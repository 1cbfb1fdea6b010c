#pragma once

#include "core/JobCounter.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// What both programs' project data hold alike, under the names they keep in both: the state texts a
// site's submission is recorded with, the word lists of the list scoring and the count of running
// background jobs. Each program's data object derives from it and adds its own texts and records.
class CSubmitterData {
public:
    CSubmitterData() = default;
    CSubmitterData(const CSubmitterData&) = delete;
    CSubmitterData& operator=(const CSubmitterData&) = delete;

    std::string m_strSubmitOK;
    std::string m_strSubmitError;
    std::string m_strUnSubmit;
    std::string m_strAlreadySubmitted;
    std::vector<std::string> m_arrKeywords;
    std::vector<std::string> m_arrCategoryWords;
    std::mutex m_mutexJobs;
    int32_t m_nRunningJobs = 0;

    // m_nRunningJobs under m_mutexJobs.
    CJobCounter& Jobs() { return m_jobs; }

private:
    CJobCounter m_jobs{m_mutexJobs, m_nRunningJobs};
};

// Gives the four state texts their texts; a start-up step before the settings are read. Returns 0.
int InitStateTexts(CSubmitterData& data);
