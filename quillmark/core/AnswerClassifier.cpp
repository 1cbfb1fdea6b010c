#include "quillmark/core/AnswerClassifier.h"

#include "core/AnswerLadder.h"

namespace {

// Already-listed words come before success words: "thank you, you are already listed" is not a new listing.
const AnswerLadder kLadder = {
    {{"ALREADY SUBMITED", "ALREADY SUBMITTED", "ALREADY"}, ANSWER_ALREADY},
    {{"SUCCESSFUL", "THANK", "THANKS", "THANK YOU FOR", "SUBMITTED"}, ANSWER_SUCCESS},
};

}  // namespace

int ClassifyAnswer(const char* text, const SEARCHENGINE* site)
{
    return ClassifySiteAnswer(text, site, kLadder);
}

bool QuillmarkAnswerPhrases(const SEARCHENGINE* site, std::vector<std::vector<std::string>>& phrases)
{
    return SiteLadderPhrases(site, kLadder, phrases);
}
