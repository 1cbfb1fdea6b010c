#pragma once

#include "quillmark/core/Records.h"

#include <string>

class HttpCancelToken;

// Quillmark's web queries: its settings key, the page-rank service in it, and HTTP GET submission.

extern const char kQuillmarkSettingsKey[];

std::string GetPageRankEndpoint();
bool SetPageRankEndpoint(const std::string& address);
int GetPageRank(const char* text, int* rank);
int GetPageRankWith(const char* text, int* rank, HttpCancelToken* cancel);

// Thread procedure of one HTTP GET submission: counts itself as a running job, fetches the site's
// expanded address template, writes "Submit-OK" or "Submit-Error" into the record with "HTTP status N"
// for an error status or else the client's error text, posts WM_SUBMIT_STATUS (lParam 1) to the site's
// notify target, and uncounts itself. Returns 0.
int SubmitByHttpGet(SEARCHENGINE* site);
