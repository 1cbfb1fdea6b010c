#pragma once

#include "core/RecordText.h"

#include <cstddef>
#include <cstdint>

// Submission methods of a site. The site list shows "SEMI" for SUBMIT_MANUAL and "AUTO" for the rest.
enum {
    SUBMIT_MANUAL = 0,
    SUBMIT_HTTPGET = 1,
    SUBMIT_IMAGE = 11,
    SUBMIT_BUTTON = 98,
    SUBMIT_ANYBUTTON = 99,
};

// One site that takes website submissions. Fixed layout of 1632 bytes, copied whole from its built-in row.
// Texts are NUL-terminated UTF-8, padded with NUL bytes.
struct SEARCHENGINE {
    char szname[64];
    char szcountry[64];
    char szurl[260];
    char sztrigger[260];      // trigger text, or the "%URL%" address template of SUBMIT_HTTPGET and the Accon rows
    char szsuccess[64];
    char szalready[64];
    char reserved1[64];
    char szfieldmap[256];
    int32_t reserved2;
    int32_t rank;
    int32_t nmethod;
    char szstate[256];
    int32_t reserved3;
    uint32_t hnotify;         // notification target id of the window that gets this site's status; 0 for none
    char szerrormsg[260];
};

static_assert(offsetof(SEARCHENGINE, szcountry) == 64);
static_assert(offsetof(SEARCHENGINE, szurl) == 128);
static_assert(offsetof(SEARCHENGINE, sztrigger) == 388);
static_assert(offsetof(SEARCHENGINE, szsuccess) == 648);
static_assert(offsetof(SEARCHENGINE, szalready) == 712);
static_assert(offsetof(SEARCHENGINE, szfieldmap) == 840);
static_assert(offsetof(SEARCHENGINE, rank) == 1100);
static_assert(offsetof(SEARCHENGINE, nmethod) == 1104);
static_assert(offsetof(SEARCHENGINE, szstate) == 1108);
static_assert(offsetof(SEARCHENGINE, hnotify) == 1368);
static_assert(offsetof(SEARCHENGINE, szerrormsg) == 1372);
static_assert(sizeof(SEARCHENGINE) == 1632);

// One page that links to the website. A project may hold a million of them: each text takes the
// room it needs (RecordText), within the width its field has in project files. Made with new, released
// with delete.
struct LINKINFO {
    RecordText<513> m_szlink;
    RecordText<513> m_szlinktext;
    RecordText<1026> m_szdescript;
    RecordText<64> m_status;
    RecordText<513> m_sznote;       // the user's note
    RecordText<64> m_contactname;
    RecordText<64> m_email;
    RecordText<35> m_ip;
    int32_t m_pagerank = 0;
    int32_t m_pagetraffic = 0;
    int32_t m_addtime = 0;          // seconds since 1970
    int32_t m_hits = 0;
};

// One pay-per-click search engine. Fixed layout of 392 bytes.
struct PPCENGINE {
    char szname[64];
    char szcountry[64];
    char szurl[260];
    int32_t nrank;
};

static_assert(offsetof(PPCENGINE, nrank) == 388);
static_assert(sizeof(PPCENGINE) == 392);

// The built-in tables; each ends with a row whose szname is empty.
extern const SEARCHENGINE g_builtinEngines[];
extern const PPCENGINE g_builtinPPCEngines[];
