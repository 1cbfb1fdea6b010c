#pragma once

#include <cstdint>

// What an answer page or title says, as both programs' classifiers report it.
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

// Copies the code's text (with terminator) into a 260-byte destination; FALSE leaves it untouched.
bool GetNavigateErrorText(uint32_t code, char* destination);
