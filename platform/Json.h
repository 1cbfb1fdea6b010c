#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// A small JSON reader and string writer for the texts the browser scripts exchange with the engine.
// The reader is strict (RFC 8259 grammar), bounded in depth and never throws on hostile input.
class CJsonValue {
public:
    enum class Type { Null, Bool, Number, String, Array, Object };

    CJsonValue() = default;

    Type GetType() const { return m_type; }
    bool IsNull() const { return m_type == Type::Null; }
    bool IsBool() const { return m_type == Type::Bool; }
    bool IsNumber() const { return m_type == Type::Number; }
    bool IsString() const { return m_type == Type::String; }
    bool IsArray() const { return m_type == Type::Array; }
    bool IsObject() const { return m_type == Type::Object; }

    bool GetBool() const { return m_bool; }
    double GetNumber() const { return m_number; }
    const std::string& GetString() const { return m_string; }
    const std::vector<CJsonValue>& GetArray() const { return m_array; }
    const std::map<std::string, CJsonValue, std::less<>>& GetObject() const { return m_object; }

    // A whole number in [minValue, maxValue]; false for any other value or type.
    bool GetInt(int64_t& out, int64_t minValue, int64_t maxValue) const;
    // The member of an object, or nullptr (also when this is not an object).
    const CJsonValue* Find(std::string_view key) const;

private:
    friend class CJsonParser;

    Type m_type = Type::Null;
    bool m_bool = false;
    double m_number = 0;
    std::string m_string;
    std::vector<CJsonValue> m_array;
    std::map<std::string, CJsonValue, std::less<>> m_object;
};

struct JsonLimits {
    size_t maxDepth = 64;   // nesting of arrays and objects
};

// Parses the whole text as one JSON value. On failure returns false, leaves out empty and puts a short
// reason with the byte offset into error (when given). A later duplicate object key replaces the earlier.
// Strings are returned as UTF-8; an escaped lone surrogate or invalid UTF-8 becomes U+FFFD.
bool ParseJson(std::string_view text, CJsonValue& out, std::string* error = nullptr, const JsonLimits& limits = {});

// The text as a JSON string literal, quotes included. Invalid UTF-8 bytes become U+FFFD.
std::string JsonQuote(std::string_view utf8);
