/*
 * Byte-level helpers for UTF-8 text held in strings and fixed-width char fields: cutting on
 * character boundaries, strict decoding, Windows-1252 conversion and ASCII-only case folding.
 * Utf8CutLength is the one cutting rule; CopyField, FieldRoomFor and the cut-aware
 * StoredTextToUtf8 all go through it, so a field or a kept prefix never ends inside a multi-byte
 * character. DecodeUtf8 is the strict check behind IsValidUtf8, which decides whether a stored
 * text is kept or converted from Windows-1252.
 */
#include "core/TextUtil.h"

#include <algorithm>
#include <cstring>

// Backs off at most three bytes, the most continuation bytes one sequence has; e.g. s = 61 C3 A9
// with maxBytes 2 finds A9 at the cut, steps back to the lead byte C3 and returns 1.
size_t Utf8CutLength(std::string_view s, size_t maxBytes)
{
    if (s.size() <= maxBytes)
        return s.size();
    size_t cut = maxBytes;
    // Back off over continuation bytes so the byte at the cut starts a character.
    size_t steps = 0;
    while (cut > 0 && steps < 3 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) {
        --cut;
        ++steps;
    }
    if ((static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80)
        return maxBytes;  // not UTF-8 here at all: a plain byte cut splits nothing meaningful
    return cut;
}

void CopyField(char* dst, size_t width, std::string_view src)
{
    if (width == 0)
        return;
    // Only the part before an embedded NUL is copied; memmove lets src lie inside dst.
    size_t nul = src.find('\0');
    if (nul != std::string_view::npos)
        src = src.substr(0, nul);
    // width - 1 leaves room for the terminator; e.g. width 3 and src 61 C3 A9 give n = 1, so the
    // field holds the 'a' and a NUL.
    size_t n = Utf8CutLength(src, width - 1);
    if (n > 0)
        std::memmove(dst, src.data(), n);
    dst[n] = '\0';
}

size_t FieldRoomFor(std::string_view inserted, size_t held, size_t width)
{
    // Room left before the terminator, zero once held reaches width - 1; e.g. width 10 and held 6
    // give at most 3 bytes.
    const size_t room = width > held + 1 ? width - 1 - held : 0;
    return Utf8CutLength(inserted, room);
}

size_t DecodeUtf8(std::string_view s, size_t i, uint32_t& cp)
{
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    size_t len;
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    // The lead byte gives the length and its payload bits; a stray continuation byte or a byte
    // from F8 up returns 0.
    if ((c & 0xE0) == 0xC0) {
        len = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + len > s.size())
        return 0;
    for (size_t k = 1; k < len; ++k) {
        if ((b(i + k) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and values beyond Unicode are not UTF-8.
    static const uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    // kMin is indexed by length: C0 80 decodes to 0, below 0x80, and is rejected as overlong; E2
    // 82 AC gives 0x20AC with length 3.
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

bool IsValidUtf8(std::string_view s)
{
    for (size_t i = 0; i < s.size();) {
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        uint32_t cp;
        const size_t len = DecodeUtf8(s, i, cp);
        if (len == 0)
            return false;
        i += len;
    }
    return true;
}

size_t Utf8CharCount(std::string_view s)
{
    size_t n = 0;
    // Each byte that is not of the form 10xxxxxx starts a character, so a broken lead byte still
    // counts once; C3 A9 counts 1.
    for (char c : s) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++n;
    }
    return n;
}

std::vector<std::string_view> SplitWords(std::string_view text, std::string_view separators)
{
    std::vector<std::string_view> words;
    size_t pos = 0;
    while (pos < text.size()) {
        pos = text.find_first_not_of(separators, pos);
        if (pos == std::string_view::npos)
            break;
        // A missing separator gives npos, clamped to the end of text; e.g. "a b cd" split at ' '
        // yields only "cd", since one-character pieces are dropped.
        const size_t end = std::min(text.find_first_of(separators, pos), text.size());
        const std::string_view word = text.substr(pos, end - pos);
        if (Utf8CharCount(word) > 1)
            words.push_back(word);
        pos = end;
    }
    return words;
}

namespace {

// Code points of Windows-1252 bytes 0x80..0x9F; the five undefined bytes map to the C1 control of the same value.
const unsigned short kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Writes at most three bytes: the callers pass byte values or entries of the 16-bit table, all
// below 0x10000.
void AppendUtf8(std::string& out, unsigned int cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

std::string Cp1252ToUtf8(std::string_view s)
{
    std::string out;
    out.reserve(s.size() * 2);
    for (char ch : s) {
        unsigned char c = static_cast<unsigned char>(ch);
        // Only 0x80..0x9F go through the table; any other byte is the code point of the same
        // value, e.g. 0xE9 becomes C3 A9.
        if (c >= 0x80 && c <= 0x9F)
            AppendUtf8(out, kCp1252High[c - 0x80]);
        else
            AppendUtf8(out, c);
    }
    return out;
}

std::string StoredTextToUtf8(std::string_view s)
{
    if (IsValidUtf8(s))
        return std::string(s);
    return Cp1252ToUtf8(s);
}

std::string StoredTextToUtf8(std::string_view s, bool mayBeCut)
{
    if (IsValidUtf8(s) || !mayBeCut)
        return StoredTextToUtf8(s);
    // keep is the cut length for all but the last byte; e.g. 61 E2 82 backs off from 82 to the
    // lead byte E2 and keeps 1, and as "a" is valid, "a" is returned.
    size_t keep = Utf8CutLength(s, s.size() > 0 ? s.size() - 1 : 0);
    // Only a lead byte with too few continuation bytes at the very end counts as a split character.
    if (keep < s.size() && (static_cast<unsigned char>(s[keep]) & 0xC0) == 0xC0 && IsValidUtf8(s.substr(0, keep)))
        return std::string(s.substr(0, keep));
    // Any other fault, such as a bad byte in the middle, converts the whole text as Windows-1252.
    return Cp1252ToUtf8(s);
}

namespace {

// ASCII letters only, whatever the locale: offsets found in the copy stay valid in the original.
std::string AsciiWithCase(std::string_view s, char from, char to)
{
    std::string out(s);
    for (char& c : out) {
        // Only the 26 letters from `from` on shift; bytes above 0x7F fall outside and stay as they
        // are.
        if (c >= from && c <= from + 25)
            c = static_cast<char>(c - from + to);
    }
    return out;
}

}  // namespace

std::string UpperAscii(std::string_view s)
{
    return AsciiWithCase(s, 'a', 'A');
}

std::string LowerAscii(std::string_view s)
{
    return AsciiWithCase(s, 'A', 'a');
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    // Texts of different lengths cannot match, so the upper-cased copies are made only when the
    // sizes agree.
    if (a.size() != b.size())
        return false;
    return UpperAscii(a) == UpperAscii(b);
}

bool ContainsNoCase(std::string_view haystack, std::string_view needle)
{
    return UpperAscii(haystack).find(UpperAscii(needle)) != std::string::npos;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix)
{
    return s.size() >= prefix.size() && EqualsNoCase(s.substr(0, prefix.size()), prefix);
}

std::string Trim(std::string_view s)
{
    // Only the six ASCII white-space bytes are trimmed; an all-space text gives an empty string.
    auto isSpace = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
    size_t b = 0, e = s.size();
    while (b < e && isSpace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && isSpace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return std::string(s.substr(b, e - b));
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
