#pragma once

#include "core/AnswerCodes.h"
#include "quillmark/core/Records.h"

// Quillmark's answer classifier: the site's own words, then the built-in ladder.
int ClassifyAnswer(const char* text, const SEARCHENGINE* site);
