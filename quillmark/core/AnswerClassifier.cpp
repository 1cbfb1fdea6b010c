#include "quillmark/core/AnswerClassifier.h"

#include "core/TextUtil.h"

#include <cstring>
#include <string>
#include <string_view>

int ClassifyAnswer(const char* text, const SEARCHENGINE* site)
{
    const std::string page = UpperAscii(text ? std::string_view(text) : std::string_view());
    auto has = [&page](std::string_view word) { return page.find(word) != std::string::npos; };

    // The site's own words know its pages best, so they are asked first.
    if (site) {
        const std::string success = UpperAscii(FieldText(site->szsuccess));
        if (!success.empty() && has(success))
            return ANSWER_SUCCESS;
        const std::string already = UpperAscii(FieldText(site->szalready));
        if (!already.empty() && has(already))
            return ANSWER_ALREADY;
    }

    // Already-listed words come before success words: "thank you, you are already listed" is not a new listing.
    if (has("ALREADY SUBMITED") || has("ALREADY SUBMITTED") || has("ALREADY"))
        return ANSWER_ALREADY;
    if (has("SUCCESSFUL") || has("THANK") || has("THANKS") || has("THANK YOU FOR") || has("SUBMITTED"))
        return ANSWER_SUCCESS;
    if (has("404") && has("NOT FOUND"))
        return ANSWER_ERRORPAGE;
    if (has(" RUNTIME ERROR "))
        return ANSWER_ERRORPAGE;
    return ANSWER_OTHER;
}
