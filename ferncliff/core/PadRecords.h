#pragma once

#include <cstddef>
#include <cstdint>

// Submission methods of a download site. The site list shows "SEMI" for PADSITE_MANUAL and "AUTO" for the rest.
enum {
    PADSITE_MANUAL = 0,   // never submitted automatically
    PADSITE_AUTO = 1,     // automatic browser submission
    PADSITE_TWOSTEP = 2,  // automatic browser submission in which only the control named by szstep2 is pressed
};

// One download site. Fixed layout of 2452 bytes, copied whole from its built-in row.
// Texts are NUL-terminated UTF-8, padded with NUL bytes.
struct PADSITE {
    char szname[256];
    char szurl[512];
    char szstep2[512];      // control pressed on a TWOSTEP site; on an AUTO site also the mark of a submission link
    char szsuccess[128];
    char szalready[128];
    char szfieldmap[256];   // "&field;ITEM;" pairs
    int32_t reserved1;
    int32_t rank;
    int32_t nmethod;
    int32_t reserved2;
    char szstate[128];
    uint32_t hnotify;       // notification target id of the window that gets this site's status; 0 for none
    char szerrormsg[512];
};

static_assert(offsetof(PADSITE, szurl) == 256);
static_assert(offsetof(PADSITE, szstep2) == 768);
static_assert(offsetof(PADSITE, szsuccess) == 1280);
static_assert(offsetof(PADSITE, szalready) == 1408);
static_assert(offsetof(PADSITE, szfieldmap) == 1536);
static_assert(offsetof(PADSITE, reserved1) == 1792);
static_assert(offsetof(PADSITE, rank) == 1796);
static_assert(offsetof(PADSITE, nmethod) == 1800);
static_assert(offsetof(PADSITE, reserved2) == 1804);
static_assert(offsetof(PADSITE, szstate) == 1808);
static_assert(offsetof(PADSITE, hnotify) == 1936);
static_assert(offsetof(PADSITE, szerrormsg) == 1940);
static_assert(sizeof(PADSITE) == 2452);

// The built-in download sites, ending with a row whose szname is empty.
extern const PADSITE g_builtinPadSites[];

constexpr size_t kPadCategoryWidth = 64;
// The software categories of the "Category add on" list, ending with an empty text.
extern const char g_padCategories[][kPadCategoryWidth];
