#include "AppData.h"
#include "KeywordLists.h"

// Kept apart from AppData.cpp so that the project data links without the form-fill word lists.
void BuildKeywordLists()
{
    BuildKeywordLists(g_appData.m_category, g_appData.m_category_addon1, g_appData.m_keyword, g_appData.m_arrKeywords,
                      g_appData.m_arrCategoryWords);
}
