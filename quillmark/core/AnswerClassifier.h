#pragma once

#include "core/AnswerCodes.h"
#include "quillmark/core/Records.h"

#include <string>
#include <vector>

// Quillmark's answer classifier: the site's own words, then Quillmark's ladder (already-listed words
// before success words), then error pages.
int ClassifyAnswer(const char* text, const SEARCHENGINE* site);
// The words ClassifyAnswer looks for on this site's answers (see ISubmitSite::AnswerPhrases).
bool QuillmarkAnswerPhrases(const SEARCHENGINE* site, std::vector<std::vector<std::string>>& phrases);
