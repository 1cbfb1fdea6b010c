/*
 * Builds and scores the keyword and category word lists. AppendKeywords cuts a text into words and
 * adds each word that IsSkippedKeyword lets through. CountKeywordsInText counts how many listed
 * words occur in a text. Every comparison is case-insensitive through UpperAscii.
 */
#include "core/KeywordLists.h"

#include "core/TextUtil.h"

#include <cstring>

namespace {

// Word lists were built in a 1024-byte buffer; longer texts are cut there.
constexpr size_t kWorkBufferSize = 1024;

constexpr std::string_view kKeywordSeparators = " ,:/\t\n";

}  // namespace

bool IsSkippedKeyword(const std::vector<std::string>& list, const std::string& word)
{
    const std::string upper = UpperAscii(word);
    // These three words are never kept, and the loop below drops any word already in the list, so
    // "Car" is skipped after "CAR".
    if (upper == "AND" || upper == "OR" || upper == "FOR")
        return true;
    for (const std::string& entry : list) {
        if (UpperAscii(entry) == upper)
            return true;
    }
    return false;
}

int CountKeywordsInText(const std::vector<std::string>& list, const std::string& text)
{
    const std::string upper = UpperAscii(text);
    int count = 0;
    for (const std::string& word : list) {
        // This is a plain substring test: "car" counts once in "CARPET CARS", and each listed word
        // adds at most one to the count.
        if (upper.find(UpperAscii(word)) != std::string::npos)
            ++count;
    }
    return count;
}

void AppendKeywords(std::vector<std::string>& list, const char* text)
{
    if (!text)
        return;
    char buffer[kWorkBufferSize];
    CopyField(buffer, text);
    for (std::string_view word : SplitWords(buffer, kKeywordSeparators)) {
        const std::string token(word);
        if (!IsSkippedKeyword(list, token))
            list.push_back(token);
    }
}

void BuildKeywordLists(const char* category, const char* categoryAddon, const char* keyword,
                       std::vector<std::string>& keywords, std::vector<std::string>& categoryWords)
{
    // Both lists are cleared first, so a repeated call rebuilds them rather than growing them.
    keywords.clear();
    categoryWords.clear();
    AppendKeywords(categoryWords, category);
    AppendKeywords(categoryWords, categoryAddon);
    AppendKeywords(keywords, keyword);
}
