#include "core/AnswerLadder.h"

#include "core/TextUtil.h"

#include <algorithm>

namespace {

// Puts the site's own words (upper-cased; empty ones left out) before the ladder's phrases.
bool AddSiteWordPhrases(std::string_view success, std::string_view already,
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

}  // namespace

int ClassifyByLadder(const char* text, std::string_view successWord, std::string_view alreadyWord,
                     const AnswerLadder& ladder)
{
    const std::string page = UpperAscii(text ? std::string_view(text) : std::string_view());
    auto has = [&page](std::string_view word) { return page.find(word) != std::string::npos; };

    // The site's own words know its pages best, so they are asked first.
    const std::string success = UpperAscii(successWord);
    if (!success.empty() && has(success))
        return ANSWER_SUCCESS;
    const std::string already = UpperAscii(alreadyWord);
    if (!already.empty() && has(already))
        return ANSWER_ALREADY;

    for (const AnswerRung& rung : ladder) {
        for (std::string_view word : rung.words) {
            if (has(word))
                return rung.answer;
        }
    }
    if (has("404") && has("NOT FOUND"))
        return ANSWER_ERRORPAGE;
    if (has(" RUNTIME ERROR "))
        return ANSWER_ERRORPAGE;
    return ANSWER_OTHER;
}

bool LadderPhrases(std::string_view successWord, std::string_view alreadyWord, const AnswerLadder& ladder,
                   std::vector<std::vector<std::string>>& phrases)
{
    std::vector<std::string_view> words;
    for (const AnswerRung& rung : ladder)
        words.insert(words.end(), rung.words.begin(), rung.words.end());
    // A text that holds a word holds every shorter word inside it, so only the words that hold no
    // other one are looked for ("ALREADY SUBMITTED" is found through "ALREADY").
    phrases.clear();
    for (std::string_view word : words) {
        bool holdsAnother = false;
        for (std::string_view other : words)
            holdsAnother = holdsAnother || (other.size() < word.size() && word.find(other) != std::string_view::npos);
        const std::vector<std::string> phrase{std::string(word)};
        if (!holdsAnother && std::find(phrases.begin(), phrases.end(), phrase) == phrases.end())
            phrases.push_back(phrase);
    }
    phrases.push_back({"404", "NOT FOUND"});
    phrases.push_back({" RUNTIME ERROR "});
    return AddSiteWordPhrases(successWord, alreadyWord, phrases);
}
