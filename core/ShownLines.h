#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// The lines of text a page showed, to tell what a later page adds to them. A text's lines are its
// pieces between line breaks (CR, LF or both), compared with white space trimmed at both ends; blank
// lines are no lines. White space is what the page's scripts trim (String.prototype.trim: ASCII
// white space and the Unicode spaces, line separators and the byte order mark), so that lines read
// there and texts read here are compared alike.
class CShownLines {
public:
    // The lines shown from now on (each trimmed again; blank ones left out).
    void Assign(const std::vector<std::string>& lines);
    void Clear() { m_lines.clear(); }
    bool Empty() const { return m_lines.empty(); }
    bool Holds(std::string_view line) const;

    // What text adds to the lines shown: text itself when none of its lines was shown; otherwise the
    // lines it has that were not shown, as they stand, joined by LF, written into scratch (empty when
    // every line was shown). The answer refers to text or to scratch.
    const std::string& NewText(const std::string& text, std::string& scratch) const;

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    std::unordered_set<std::string, Hash, std::equal_to<>> m_lines;
};

// The text with white space trimmed at both ends as the page's scripts trim it.
std::string_view TrimScriptWhiteSpace(std::string_view s);
