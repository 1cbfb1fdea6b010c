/*
 * Rewrites a file dialog filter so that its patterns match in any letter case. CaseFreeFileFilter
 * splits the filter on '|' and treats every second field as a ';'-separated list of patterns. To
 * each list it appends the bracketed form CaseFreePattern makes of each pattern, unless an
 * identical pattern is already there. Then it joins the fields again.
 */
#include "platform/FileFilter.h"

#include <cctype>
#include <vector>

namespace {

// Empty pieces are kept: "a;;b" gives "a", "", "b", and "" gives one empty piece, so joining with
// the same separator restores the text.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

std::string CaseFreePattern(const std::string& pattern)
{
    std::string out;
    for (const char c : pattern) {
        const unsigned char u = static_cast<unsigned char>(c);
        // The u < 0x80 test keeps non-ASCII bytes as they are, whatever the locale's isalpha says.
        // 't' becomes "[tT]", while digits, '*' and '.' are copied unchanged.
        if (std::isalpha(u) && u < 0x80) {
            out += '[';
            out += static_cast<char>(std::tolower(u));
            out += static_cast<char>(std::toupper(u));
            out += ']';
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::string CaseFreeFileFilter(const std::string& filter)
{
    std::vector<std::string> fields = Split(filter, '|');
    // Fields alternate: a description, then its patterns.
    for (size_t i = 1; i < fields.size(); i += 2) {
        const std::vector<std::string> patterns = Split(fields[i], ';');
        std::vector<std::string> all = patterns;
        for (const std::string& pattern : patterns) {
            const std::string caseFree = CaseFreePattern(pattern);
            // The check runs against all, including forms added earlier, so "*.txt;*.TXT" gains
            // "*.[tT][xX][tT]" only once.
            bool present = false;
            for (const std::string& p : all)
                present = present || p == caseFree;
            if (!present)
                all.push_back(caseFree);
        }
        std::string joined;
        for (const std::string& p : all)
            joined += (joined.empty() ? "" : ";") + p;
        fields[i] = joined;
    }
    std::string result;
    for (size_t i = 0; i < fields.size(); ++i)
        result += (i ? "|" : "") + fields[i];
    return result;
}

bool IsWildcardFileName(std::string_view name)
{
    // A '*' or '?' anywhere counts, so "a?b" is a wildcard name too.
    return name.find_first_of("*?") != std::string_view::npos;
}
