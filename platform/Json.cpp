/*
 * Reads JSON text into a CJsonValue tree with a recursive-descent parser, and writes strings back
 * as JSON literals. ParseJson builds one CJsonParser over the text. Its Parse moves a single
 * cursor, m_pos, forward through ParseValue, which looks at the first byte and hands off to the
 * object, array, string, literal or number reader. Objects and arrays recurse with a depth count
 * that is checked against the limits. A reader that fails records a reason with the cursor's
 * offset and returns false up the chain. String reading and JsonQuote share the UTF-8 helpers, so
 * both copy valid sequences byte for byte and turn each bad byte into U+FFFD.
 */
#include "platform/Json.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace {

// Encodes a code point as one to four UTF-8 bytes, with the length chosen by range; for example
// U+00E9 gives 0xC0|3 = 0xC3 and then 0x80|0x29 = 0xA9.
void AppendUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Written in place of an escaped surrogate that forms no pair, and in place of each byte that
// starts no valid UTF-8 sequence.
constexpr uint32_t kReplacement = 0xFFFD;

// Length of the well-formed UTF-8 sequence at s[pos], or 0 when the bytes there are not one.
size_t Utf8SequenceLength(std::string_view s, size_t pos)
{
    const auto b0 = static_cast<unsigned char>(s[pos]);
    if (b0 < 0x80)
        return 1;
    size_t len;
    uint32_t cp;
    // Lead bytes 0x80 to 0xC1 fall to the final else: 0x80 to 0xBF are continuation bytes, and
    // 0xC0 or 0xC1 could only start an overlong two-byte form.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        cp = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        cp = b0 & 0x07;
    } else {
        return 0;
    }
    // Callers pass pos < s.size(), so the subtraction cannot wrap; a sequence cut short by the end
    // of the text counts as invalid.
    if (s.size() - pos < len)
        return 0;
    for (size_t i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(s[pos + i]);
        if ((b & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: E2 82 AC builds 0x2, then 0x82, then 0x20AC, for a
        // length of 3.
        cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values above U+10FFFF are not UTF-8.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

} // namespace

// Keeps a view of the text and a reference to the limits, so both must outlive the parser; the
// cursor and the error are never reset, so one instance parses once.
class CJsonParser {
public:
    CJsonParser(std::string_view text, const JsonLimits& limits) : m_text(text), m_limits(limits) {}

    bool Parse(CJsonValue& out)
    {
        SkipSpace();
        if (!ParseValue(out, 0))
            return false;
        SkipSpace();
        if (m_pos != m_text.size())
            return Fail("text after the value");
        return true;
    }

    const std::string& Error() const { return m_error; }

private:
    // Only the first reason is kept, so the innermost failure's message and offset reach the
    // caller even if outer readers call Fail as well.
    bool Fail(const char* what)
    {
        if (m_error.empty())
            m_error = std::string(what) + " at offset " + std::to_string(m_pos);
        return false;
    }

    bool AtEnd() const { return m_pos >= m_text.size(); }
    // Does no bounds check; every caller tests AtEnd first.
    char Peek() const { return m_text[m_pos]; }

    void SkipSpace()
    {
        while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r'))
            ++m_pos;
    }

    bool Literal(std::string_view word)
    {
        // substr clamps at the end of the text, so a cut-off word such as "tru" compares unequal
        // instead of reading past the end.
        if (m_text.substr(m_pos, word.size()) != word)
            return Fail("unknown literal");
        m_pos += word.size();
        return true;
    }

    bool ParseValue(CJsonValue& out, size_t depth)
    {
        if (AtEnd())
            return Fail("unexpected end");
        switch (Peek()) {
        case '{':
            // Only arrays and objects add a level: a top-level object is depth 1, so with maxDepth
            // 64 the 65th nested container fails.
            return ParseObject(out, depth + 1);
        case '[':
            return ParseArray(out, depth + 1);
        case '"':
            out.m_type = CJsonValue::Type::String;
            return ParseString(out.m_string);
        // The type is set before the literal is checked; on failure ParseJson throws the whole
        // tree away.
        case 't':
            out.m_type = CJsonValue::Type::Bool;
            out.m_bool = true;
            return Literal("true");
        case 'f':
            out.m_type = CJsonValue::Type::Bool;
            out.m_bool = false;
            return Literal("false");
        case 'n':
            out.m_type = CJsonValue::Type::Null;
            return Literal("null");
        default:
            // Any other byte, including a stray '}' or '+', goes to the number reader, which
            // rejects it as an unexpected character.
            return ParseNumber(out);
        }
    }

    bool ParseObject(CJsonValue& out, size_t depth)
    {
        if (depth > m_limits.maxDepth)
            return Fail("nesting too deep");
        out.m_type = CJsonValue::Type::Object;
        ++m_pos; // '{'
        SkipSpace();
        if (!AtEnd() && Peek() == '}') {
            ++m_pos;
            return true;
        }
        // A comma is always followed by a member name, so {"a":1,} fails with "expected a member
        // name".
        for (;;) {
            SkipSpace();
            if (AtEnd() || Peek() != '"')
                return Fail("expected a member name");
            std::string key;
            if (!ParseString(key))
                return false;
            SkipSpace();
            if (AtEnd() || Peek() != ':')
                return Fail("expected ':'");
            ++m_pos;
            SkipSpace();
            CJsonValue member;
            if (!ParseValue(member, depth))
                return false;
            // insert_or_assign lets a repeated key replace the value of the earlier member.
            out.m_object.insert_or_assign(std::move(key), std::move(member));
            SkipSpace();
            if (AtEnd())
                return Fail("unexpected end in an object");
            if (Peek() == ',') {
                ++m_pos;
                continue;
            }
            if (Peek() == '}') {
                ++m_pos;
                return true;
            }
            return Fail("expected ',' or '}'");
        }
    }

    bool ParseArray(CJsonValue& out, size_t depth)
    {
        if (depth > m_limits.maxDepth)
            return Fail("nesting too deep");
        out.m_type = CJsonValue::Type::Array;
        ++m_pos; // '['
        SkipSpace();
        if (!AtEnd() && Peek() == ']') {
            ++m_pos;
            return true;
        }
        for (;;) {
            SkipSpace();
            CJsonValue item;
            // A trailing comma, as in [1,], reaches ParseValue on ']' and fails in the number
            // reader.
            if (!ParseValue(item, depth))
                return false;
            out.m_array.push_back(std::move(item));
            SkipSpace();
            if (AtEnd())
                return Fail("unexpected end in an array");
            if (Peek() == ',') {
                ++m_pos;
                continue;
            }
            if (Peek() == ']') {
                ++m_pos;
                return true;
            }
            return Fail("expected ',' or ']'");
        }
    }

    bool ReadHex4(uint32_t& out)
    {
        // Leaves m_pos after the digits it has read: "00e9" gives 0xE9, and a bad digit fails with
        // the cursor just past it.
        if (m_text.size() - m_pos < 4)
            return Fail("short \\u escape");
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = m_text[m_pos++];
            out <<= 4;
            if (c >= '0' && c <= '9')
                out |= static_cast<uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                out |= static_cast<uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                out |= static_cast<uint32_t>(c - 'A' + 10);
            else
                return Fail("bad \\u escape");
        }
        return true;
    }

    bool ParseString(std::string& out)
    {
        ++m_pos; // opening quote
        for (;;) {
            if (AtEnd())
                return Fail("unterminated string");
            const auto c = static_cast<unsigned char>(Peek());
            if (c == '"') {
                ++m_pos;
                return true;
            }
            // Raw bytes below 0x20 must be escaped, so an unescaped tab or newline inside the
            // quotes fails here.
            if (c < 0x20)
                return Fail("control character in a string");
            if (c == '\\') {
                ++m_pos;
                if (AtEnd())
                    return Fail("unterminated escape");
                const char e = m_text[m_pos++];
                switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    uint32_t cp = 0;
                    if (!ReadHex4(cp))
                        return false;
                    if (cp >= 0xD800 && cp <= 0xDBFF && m_text.substr(m_pos, 2) == "\\u") {
                        const size_t save = m_pos;
                        m_pos += 2;
                        uint32_t low = 0;
                        if (!ReadHex4(low))
                            return false;
                        if (low >= 0xDC00 && low <= 0xDFFF)
                            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                        else
                            m_pos = save; // the next escape stands on its own
                    }
                    // A lone high surrogate, a low surrogate on its own, or a high surrogate whose
                    // partner was not a low one all end up here and become U+FFFD.
                    if (cp >= 0xD800 && cp <= 0xDFFF)
                        cp = kReplacement;
                    AppendUtf8(out, cp);
                    break;
                }
                default:
                    return Fail("unknown escape");
                }
                continue;
            }
            // Raw bytes are checked as UTF-8. An invalid byte becomes U+FFFD and only that byte is
            // skipped, so the next byte is tried as the start of a new sequence.
            const size_t len = Utf8SequenceLength(m_text, m_pos);
            if (len == 0) {
                AppendUtf8(out, kReplacement);
                ++m_pos;
            } else {
                out.append(m_text, m_pos, len);
                m_pos += len;
            }
        }
    }

    bool ParseNumber(CJsonValue& out)
    {
        const size_t start = m_pos;
        auto digits = [&] {
            const size_t from = m_pos;
            while (!AtEnd() && Peek() >= '0' && Peek() <= '9')
                ++m_pos;
            return m_pos - from;
        };
        if (!AtEnd() && Peek() == '-')
            ++m_pos;
        if (AtEnd())
            return Fail("unexpected end in a number");
        // A leading zero stands alone: in "01" only "0" is read, and the '1' then fails in the
        // caller, as text after the value or as a missing separator.
        if (Peek() == '0') {
            ++m_pos;
        } else if (digits() == 0) {
            return Fail("unexpected character");
        }
        if (!AtEnd() && Peek() == '.') {
            ++m_pos;
            if (digits() == 0)
                return Fail("digits expected after '.'");
        }
        if (!AtEnd() && (Peek() == 'e' || Peek() == 'E')) {
            ++m_pos;
            if (!AtEnd() && (Peek() == '+' || Peek() == '-'))
                ++m_pos;
            if (digits() == 0)
                return Fail("digits expected in the exponent");
        }
        // The grammar was checked above; strtod_l reads it in the C locale whatever GTK set at start-up,
        // giving an infinity for a number too large and zero for one too small.
        const std::string literal(m_text.substr(start, m_pos - start));
        // Created once on first use and kept for the life of the program; in the C locale '.' is
        // the decimal point.
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
        char* end = nullptr;
        const double value = strtod_l(literal.c_str(), &end, cLocale);
        // The whole literal already checked against the grammar must be consumed.
        if (end != literal.c_str() + literal.size())
            return Fail("bad number");
        out.m_type = CJsonValue::Type::Number;
        out.m_number = value;
        return true;
    }

    std::string_view m_text;
    const JsonLimits& m_limits;
    size_t m_pos = 0;
    std::string m_error;
};

bool CJsonValue::GetInt(int64_t& out, int64_t minValue, int64_t maxValue) const
{
    // Rejects NaN, the infinity an overflowing literal gives, and any fractional value such as
    // 3.5.
    if (m_type != Type::Number || !std::isfinite(m_number) || std::trunc(m_number) != m_number)
        return false;
    // Compare as doubles first: converting an out-of-range double to an integer is undefined.
    if (m_number < static_cast<double>(minValue) || m_number > static_cast<double>(maxValue))
        return false;
    const auto v = static_cast<int64_t>(m_number);
    // Bounds near the ends of the int64 range round when converted to double, so the converted
    // value is checked against the exact bounds again.
    if (v < minValue || v > maxValue)
        return false;
    out = v;
    return true;
}

const CJsonValue* CJsonValue::Find(std::string_view key) const
{
    if (m_type != Type::Object)
        return nullptr;
    // The transparent std::less<> comparator lets a string_view key be looked up without building
    // a std::string.
    const auto it = m_object.find(key);
    return it == m_object.end() ? nullptr : &it->second;
}

bool ParseJson(std::string_view text, CJsonValue& out, std::string* error, const JsonLimits& limits)
{
    CJsonParser parser(text, limits);
    // Parsing goes into a local value, so out receives either the whole result or an empty value,
    // never a partly built tree.
    CJsonValue value;
    if (!parser.Parse(value)) {
        out = CJsonValue();
        if (error)
            *error = parser.Error();
        return false;
    }
    out = std::move(value);
    if (error)
        error->clear();
    return true;
}

std::string JsonQuote(std::string_view utf8)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    // Room for the input and the two quotes; escapes can grow the string beyond this.
    out.reserve(utf8.size() + 2);
    out += '"';
    for (size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // Only bytes of 0x80 and above need UTF-8 checks: valid sequences are copied unchanged,
        // and an invalid byte is replaced and skipped on its own.
        if (c >= 0x80) {
            const size_t len = Utf8SequenceLength(utf8, i);
            if (len == 0) {
                AppendUtf8(out, kReplacement);
                ++i;
            } else {
                out.append(utf8, i, len);
                i += len;
            }
            continue;
        }
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 0xF];
            } else {
                out += static_cast<char>(c);
            }
        }
        ++i;
    }
    out += '"';
    return out;
}
