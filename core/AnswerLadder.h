#pragma once

#include "core/AnswerCodes.h"
#include "core/TextUtil.h"

#include <string>
#include <string_view>
#include <vector>

// The answer classifier both programs share: the page's text is judged by the site's own words, then
// by the program's ladder, then as an error page. Every test is a substring test on upper-cased copies.

// One rung of a program's ladder: its answer when the text holds any of its words (upper case).
struct AnswerRung {
    std::vector<std::string_view> words;
    int answer;
};
using AnswerLadder = std::vector<AnswerRung>;

// ANSWER_SUCCESS when the text holds the site's success word, ANSWER_ALREADY when it holds its
// already-listed word (empty words are passed over); then the first rung of the ladder whose word the
// text holds; then ANSWER_ERRORPAGE for "404" with "NOT FOUND" or for " RUNTIME ERROR "; else
// ANSWER_OTHER. A null text is an empty one.
int ClassifyByLadder(const char* text, std::string_view successWord, std::string_view alreadyWord,
                     const AnswerLadder& ladder);

// The words ClassifyByLadder looks for with this ladder and these site words, as alternatives of
// phrases that must all occur in a text: a text holding none of them is ANSWER_OTHER. The site's words
// come first. False when a site word cannot be matched in the page exactly as the classifier matches
// it: every text must be read then.
bool LadderPhrases(std::string_view successWord, std::string_view alreadyWord, const AnswerLadder& ladder,
                   std::vector<std::vector<std::string>>& phrases);

// The same for a program's site record (its szsuccess and szalready words); a null site has no words.
template <class Site>
int ClassifySiteAnswer(const char* text, const Site* site, const AnswerLadder& ladder)
{
    if (!site)
        return ClassifyByLadder(text, {}, {}, ladder);
    return ClassifyByLadder(text, FieldText(site->szsuccess), FieldText(site->szalready), ladder);
}

template <class Site>
bool SiteLadderPhrases(const Site* site, const AnswerLadder& ladder, std::vector<std::vector<std::string>>& phrases)
{
    if (!site)
        return LadderPhrases({}, {}, ladder, phrases);
    return LadderPhrases(FieldText(site->szsuccess), FieldText(site->szalready), ladder, phrases);
}
