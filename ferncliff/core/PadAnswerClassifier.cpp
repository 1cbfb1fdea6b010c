#include "ferncliff/core/PadAnswerClassifier.h"

#include "core/AnswerLadder.h"

namespace {

// First hit wins. Download sites say "added", "submitted" or "updated" when they had the program
// already; "successful" and "thank you" before them mean a new listing.
const AnswerLadder kPadLadder = {
    {{"ALREADY SUBMITED", "ALREADY SUBMITTED"}, ANSWER_ALREADY},
    {{"SUCCESSFUL"}, ANSWER_SUCCESS},
    {{"ALREADY"}, ANSWER_ALREADY},
    {{"THANK YOU"}, ANSWER_SUCCESS},
    {{"ADDED", "SUBMITTED", "UPDATED"}, ANSWER_ALREADY},
    {{"THANK"}, ANSWER_SUCCESS},
};

}  // namespace

int ClassifyPadAnswer(const char* text, const PADSITE* site)
{
    return ClassifySiteAnswer(text, site, kPadLadder);
}

bool PadAnswerPhrases(const PADSITE* site, std::vector<std::vector<std::string>>& phrases)
{
    return SiteLadderPhrases(site, kPadLadder, phrases);
}

bool IsPadToleratedNavigateError(uint32_t status)
{
    return status == 0x800C0005;  // INET_E_RESOURCE_NOT_FOUND
}
