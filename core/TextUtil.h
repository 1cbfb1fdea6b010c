#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Text is UTF-8 in memory. Fixed-width fields hold at most width - 1 bytes and a cut never splits a character.
// Matching upper-cases ASCII letters only, so offsets found in an upper-cased copy stay valid in the original.

// Largest length <= maxBytes that does not end inside a UTF-8 sequence of s.
size_t Utf8CutLength(std::string_view s, size_t maxBytes);

// Copies src into a field of `width` bytes (cut to width - 1 bytes on a character boundary), NUL-terminated.
void CopyField(char* dst, size_t width, std::string_view src);
template <size_t N>
inline void CopyField(char (&dst)[N], std::string_view src) { CopyField(dst, N, src); }

// How many bytes of `inserted` still go into a field of `width` bytes that holds `held` bytes: the
// widest start of it that keeps the field within width - 1 bytes, never ending inside a character.
size_t FieldRoomFor(std::string_view inserted, size_t held, size_t width);

// The text of a fixed-width field, which need not be terminated.
template <size_t N>
inline std::string FieldText(const char (&field)[N])
{
    size_t n = 0;
    while (n < N && field[n] != '\0')
        ++n;
    return std::string(field, n);
}

bool IsValidUtf8(std::string_view s);
// Length of the UTF-8 sequence at s[i] (i < s.size()) and its code point; 0 where no valid sequence
// starts (broken, overlong, a surrogate or beyond Unicode).
size_t DecodeUtf8(std::string_view s, size_t i, uint32_t& cp);
// Characters, not bytes: a single accented letter is as short as a single ASCII one.
size_t Utf8CharCount(std::string_view s);
// The pieces of text between separators (any of the given bytes) that are longer than one character,
// in order.
std::vector<std::string_view> SplitWords(std::string_view text, std::string_view separators);
std::string Cp1252ToUtf8(std::string_view s);
// A stored text: valid UTF-8 is kept, anything else was written by the Windows programs and is Windows-1252.
std::string StoredTextToUtf8(std::string_view s);
// The same for a text that may have been cut at a fixed capacity: a character split by that cut is dropped.
std::string StoredTextToUtf8(std::string_view s, bool mayBeCut);

std::string UpperAscii(std::string_view s);
std::string LowerAscii(std::string_view s);
bool EqualsNoCase(std::string_view a, std::string_view b);
// Substring test on ASCII-upper-cased copies of both texts.
bool ContainsNoCase(std::string_view haystack, std::string_view needle);

// The value of a hexadecimal digit (either case), or -1.
int HexDigitValue(char c);
bool StartsWithNoCase(std::string_view s, std::string_view prefix);
std::string Trim(std::string_view s);
