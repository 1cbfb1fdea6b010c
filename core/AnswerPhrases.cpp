#include "core/AnswerPhrases.h"

#include "core/TextUtil.h"

bool AddSiteWordPhrases(const std::string& success, const std::string& already,
                        std::vector<std::vector<std::string>>& phrases)
{
    bool exact = true;
    for (const std::string& word : {UpperAscii(success), UpperAscii(already)}) {
        if (word.empty())
            continue;
        // The page compares UTF-16 texts: a word that is not UTF-8, or that holds the replacement
        // character standing for what could not be read, could match here and not there.
        if (!IsValidUtf8(word) || word.find("\xEF\xBF\xBD") != std::string::npos)
            exact = false;
        phrases.insert(phrases.begin(), std::vector<std::string>{word});
    }
    return exact;
}
