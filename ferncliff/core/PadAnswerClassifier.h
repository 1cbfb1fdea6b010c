#pragma once

#include "ferncliff/core/PadRecords.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// Ferncliff's answer classifier: the answer classes of core/AnswerCodes.h (ANSWER_SUCCESS,
// ANSWER_ALREADY, ANSWER_ERRORPAGE, ANSWER_OTHER) for a page text or title after the submission.
// Reads the site's own words first, then Ferncliff's ladder, then error pages; changes nothing.
int ClassifyPadAnswer(const char* text, const PADSITE* site);

// The words ClassifyPadAnswer looks for, each a group of words that must all stand in one text, the
// site's own first, so that the engine reads only texts that can answer. False when a site word cannot
// be matched in the page exactly as the classifier matches it (not UTF-8, or holding the replacement
// character that stands for what could not be read).
bool PadAnswerPhrases(const PADSITE* site, std::vector<std::vector<std::string>>& phrases);

// A download site's submission ends with "Time out!" this long after its view was set up.
constexpr std::chrono::milliseconds kPadSubmitTimeout{150000};

// A host that cannot be found is no failure for a download site: its time-out decides.
bool IsPadToleratedNavigateError(uint32_t status);
