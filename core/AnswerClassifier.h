#pragma once

#include "Records.h"

#include <cstdint>

enum {
    ANSWER_SUCCESS = 0,
    ANSWER_ALREADY = 1,
    ANSWER_ERRORPAGE = -2,
    ANSWER_OTHER = -3,
};

struct NAVIGATEERROR {
    uint32_t code;
    char text[260];
};

// 46 rows, then an end row whose code is 0.
extern const NAVIGATEERROR g_navigateErrors[];

int ClassifyAnswer(const char* text, const SEARCHENGINE* site);
// Copies the code's text (with terminator) into a 260-byte destination; FALSE leaves it untouched.
bool GetNavigateErrorText(uint32_t code, char* destination);
