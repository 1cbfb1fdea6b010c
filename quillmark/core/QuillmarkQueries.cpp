/*
 * Binds the shared page-rank lookups and endpoint settings to Quillmark's settings key: each
 * function passes kQuillmarkSettingsKey to its like-named overload and returns that result
 * unchanged.
 */
#include "quillmark/core/QuillmarkQueries.h"

#include "core/WebQueries.h"

const char kQuillmarkSettingsKey[] = "Software\\Corvessa\\Quillmark";

std::string GetPageRankEndpoint()
{
    return GetPageRankEndpoint(kQuillmarkSettingsKey);
}

bool SetPageRankEndpoint(const std::string& address)
{
    return SetPageRankEndpoint(kQuillmarkSettingsKey, address);
}

int GetPageRank(const char* text, int* rank)
{
    return GetPageRank(kQuillmarkSettingsKey, text, rank);
}

int GetPageRankWith(const char* text, int* rank, HttpCancelToken* cancel)
{
    return GetPageRankWith(kQuillmarkSettingsKey, text, rank, cancel);
}
