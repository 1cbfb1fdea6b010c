#include "ferncliff/core/PadAnswerClassifier.h"

#include "core/AnswerCodes.h"
#include "core/TextUtil.h"

#include <string_view>

int ClassifyPadAnswer(const char* text, const PADSITE* site)
{
    const std::string page = UpperAscii(text ? std::string_view(text) : std::string_view());
    auto has = [&page](std::string_view word) { return page.find(word) != std::string::npos; };

    if (site) {
        const std::string success = UpperAscii(FieldText(site->szsuccess));
        if (!success.empty() && has(success))
            return ANSWER_SUCCESS;
        const std::string already = UpperAscii(FieldText(site->szalready));
        if (!already.empty() && has(already))
            return ANSWER_ALREADY;
    }

    // First hit wins. Download sites say "added", "submitted" or "updated" when they had the program
    // already; "successful" and "thank you" before them mean a new listing.
    if (has("ALREADY SUBMITED") || has("ALREADY SUBMITTED"))
        return ANSWER_ALREADY;
    if (has("SUCCESSFUL"))
        return ANSWER_SUCCESS;
    if (has("ALREADY"))
        return ANSWER_ALREADY;
    if (has("THANK YOU"))
        return ANSWER_SUCCESS;
    if (has("ADDED") || has("SUBMITTED") || has("UPDATED"))
        return ANSWER_ALREADY;
    if (has("THANK"))
        return ANSWER_SUCCESS;
    if (has("404") && has("NOT FOUND"))
        return ANSWER_ERRORPAGE;
    if (has(" RUNTIME ERROR "))
        return ANSWER_ERRORPAGE;
    return ANSWER_OTHER;
}

bool PadAnswerPhrases(const PADSITE* site, std::vector<std::vector<std::string>>& phrases)
{
    // Kept in step with ClassifyPadAnswer: every word it looks for is here, or is contained in one that
    // is ("ALREADY SUBMITTED" holds "ALREADY", "THANK YOU" holds "THANK").
    phrases = {{"ALREADY"}, {"SUCCESSFUL"}, {"THANK"}, {"ADDED"}, {"SUBMITTED"}, {"UPDATED"}, {"404", "NOT FOUND"},
               {" RUNTIME ERROR "}};
    bool exact = true;
    if (site) {
        for (const std::string& word : {UpperAscii(FieldText(site->szalready)), UpperAscii(FieldText(site->szsuccess))}) {
            if (word.empty())
                continue;
            if (!IsValidUtf8(word))
                exact = false;
            phrases.insert(phrases.begin(), std::vector<std::string>{word});
        }
    }
    return exact;
}

bool IsPadToleratedNavigateError(uint32_t status)
{
    return status == 0x800C0005;  // INET_E_RESOURCE_NOT_FOUND
}
