#pragma once

#include <string>
#include <vector>

// Word lists of the drop-down scoring. Window-free and free of any program's global data, so that
// both submitters use them.
bool IsSkippedKeyword(const std::vector<std::string>& list, const std::string& word);
int CountKeywordsInText(const std::vector<std::string>& list, const std::string& text);
// Splits on blank, ",", ":", "/", TAB and LF; appends tokens longer than one character that are not skipped.
void AppendKeywords(std::vector<std::string>& list, const char* text);
void BuildKeywordLists(const char* category, const char* categoryAddon, const char* keyword,
                       std::vector<std::string>& keywords, std::vector<std::string>& categoryWords);
