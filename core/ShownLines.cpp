/*
 * Trims white space the way the script trim does (ASCII plus the wide Unicode spaces and the byte
 * order mark) and compares lines by their trimmed form. Assign stores the non-empty trimmed lines,
 * Holds trims a line before looking it up, and NewText splits a text at CR and LF, leaves out each
 * line whose trimmed form is stored, and rejoins the rest with LF. With no stored lines, Holds
 * finds nothing and NewText returns its input.
 */
#include "ShownLines.h"

#include <array>

namespace {

// The white space of String.prototype.trim beyond ASCII, as UTF-8: NO-BREAK SPACE, OGHAM SPACE MARK,
// EN QUAD to HAIR SPACE, LINE and PARAGRAPH SEPARATOR, NARROW NO-BREAK SPACE, MEDIUM MATHEMATICAL
// SPACE, IDEOGRAPHIC SPACE and the byte order mark.
constexpr std::array<std::string_view, 18> kWideWhiteSpace = {
    "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83",
    "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89",
    "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80",
};
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsAsciiWhiteSpace(char c)
{
    // Tab to carriage return covers tab, LF, vertical tab, form feed and CR.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The length of the white space character that s starts with (0: none).
size_t LeadingWhiteSpace(std::string_view s)
{
    if (s.empty())
        return 0;
    if (IsAsciiWhiteSpace(s.front()))
        return 1;
    // Every listed sequence starts with C2, E1, E2, E3 or EF, so a smaller lead byte (ASCII or a
    // continuation byte) cannot start one and the table scan is skipped.
    if (static_cast<unsigned char>(s.front()) < 0xC2)
        return 0;
    if (s.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        return kByteOrderMark.size();
    for (std::string_view w : kWideWhiteSpace)
        if (s.substr(0, w.size()) == w)
            return w.size();
    return 0;
}

// The length of the white space character that s ends with (0: none).
size_t TrailingWhiteSpace(std::string_view s)
{
    if (s.empty())
        return 0;
    if (IsAsciiWhiteSpace(s.back()))
        return 1;
    // Every listed sequence ends with a byte of 0x80 or above, so an ASCII last byte ends the
    // search.
    if (static_cast<unsigned char>(s.back()) < 0x80)
        return 0;
    auto endsWith = [&s](std::string_view w) { return s.size() >= w.size() && s.substr(s.size() - w.size()) == w; };
    if (endsWith(kByteOrderMark))
        return kByteOrderMark.size();
    for (std::string_view w : kWideWhiteSpace)
        if (endsWith(w))
            return w.size();
    return 0;
}

} // namespace

std::string_view TrimScriptWhiteSpace(std::string_view s)
{
    // One character comes off per pass until none is left at the front; " \xC2\xA0x" loses 1 byte,
    // then 2, leaving "x".
    while (const size_t n = LeadingWhiteSpace(s))
        s.remove_prefix(n);
    while (const size_t n = TrailingWhiteSpace(s))
        s.remove_suffix(n);
    return s;
}

void CShownLines::Assign(const std::vector<std::string>& lines)
{
    m_lines.clear();
    for (const std::string& line : lines) {
        const std::string_view trimmed = TrimScriptWhiteSpace(line);
        if (!trimmed.empty())
            m_lines.emplace(trimmed);
    }
}

bool CShownLines::Holds(std::string_view line) const
{
    return m_lines.find(TrimScriptWhiteSpace(line)) != m_lines.end();
}

const std::string& CShownLines::NewText(const std::string& text, std::string& scratch) const
{
    if (m_lines.empty())
        return text;
    const std::string_view all(text);
    std::vector<std::string_view> kept;
    bool dropped = false;
    size_t start = 0;
    // The <= still yields the empty piece after a final line break or of an empty text; it trims
    // to nothing and is skipped, as is the empty piece between the CR and LF of "\r\n".
    while (start <= all.size()) {
        size_t end = all.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = all.size();
        const std::string_view piece = all.substr(start, end - start);
        const std::string_view line = TrimScriptWhiteSpace(piece);
        if (!line.empty()) {
            if (m_lines.find(line) != m_lines.end())
                dropped = true;
            else
                kept.push_back(piece);
        }
        start = end + 1;
    }
    // When no line matched, the caller's text comes back untouched, keeping its blank lines and
    // CRLF breaks.
    if (!dropped)
        return text;
    // The rebuilt text omits blank lines and uses LF only: "a\r\n\r\nb" with "a" stored gives "b".
    // The returned reference points into scratch, so it holds only while scratch is unchanged.
    scratch.clear();
    for (std::string_view piece : kept) {
        if (!scratch.empty())
            scratch += '\n';
        scratch.append(piece);
    }
    return scratch;
}
