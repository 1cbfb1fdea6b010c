#include "ferncliff/core/PadReader.h"

#include "core/TextUtil.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kElementNames[kPadElementCount] = {
    "Company_Name",
    "Company_WebSite_URL",
    "General_Email",
    "Program_Name",
    "Program_Specific_Category",
    "Program_Category_Class",
    "Keywords",
    "Char_Desc_80",
    "Primary_Download_URL",
    "Program_Version",
    "Author_First_Name",
    "Author_Last_Name",
    "Application_Screenshot_URL",
    "Application_Order_URL",
    "File_Size_K",
    "File_Size_MB",
    "Secondary_Download_URL",
    "Application_Info_URL",
    "Program_Cost_Dollars",
    "Program_OS_Support",
    "Application_Icon_URL",
    "Country",
    "City_Town",
    "Address_1",
    "Zip_Postal_Code",
    "State_Province",
    "Sales_Phone",
};

enum class SourceEncoding {
    Utf8,     // taken as it stands
    Cp1252,   // converted to UTF-8 before parsing
    Unicode,  // UTF-16 or UTF-32, which the parser converts itself
};

bool StartsWith(std::string_view s, std::string_view prefix)
{
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

bool IsXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The encoding named by the XML declaration at the start of bytes; empty when there is none.
std::string DeclaredEncoding(std::string_view bytes)
{
    if (!StartsWith(bytes, "<?xml") || bytes.size() < 6 || !IsXmlSpace(bytes[5]))
        return {};
    const size_t end = bytes.find("?>");
    if (end == std::string_view::npos)
        return {};
    const std::string_view decl = bytes.substr(0, end);
    for (size_t at = decl.find("encoding"); at != std::string_view::npos; at = decl.find("encoding", at + 1)) {
        if (!IsXmlSpace(decl[at - 1]))  // the declaration starts "<?xml ", so at > 0
            continue;
        size_t p = at + 8;
        while (p < decl.size() && IsXmlSpace(decl[p]))
            ++p;
        if (p >= decl.size() || decl[p] != '=')
            continue;
        ++p;
        while (p < decl.size() && IsXmlSpace(decl[p]))
            ++p;
        if (p >= decl.size() || (decl[p] != '"' && decl[p] != '\''))
            continue;
        const size_t close = decl.find(decl[p], p + 1);
        if (close == std::string_view::npos)
            return {};
        return LowerAscii(decl.substr(p + 1, close - p - 1));
    }
    return {};
}

// The single-byte encodings that PAD editors on Windows wrote. Latin-1 and ASCII are read as
// Windows-1252, their superset in every printable character, as browsers do.
bool IsWindowsSingleByte(const std::string& encoding)
{
    static constexpr const char* kNames[] = {
        "windows-1252", "cp1252", "x-cp1252", "iso-8859-1", "iso8859-1", "iso_8859-1", "latin1", "latin-1",
        "l1", "us-ascii", "ascii", "iso-ir-100", "cp819",
    };
    return std::any_of(std::begin(kNames), std::end(kNames), [&](const char* n) { return encoding == n; });
}

SourceEncoding DetectEncoding(std::string_view& bytes)
{
    if (StartsWith(bytes, "\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
        return SourceEncoding::Utf8;
    }
    // Byte order marks and the first "<" in the wider encodings.
    static constexpr std::string_view kWide[] = {
        {"\xFE\xFF", 2}, {"\xFF\xFE", 2}, {"\x00\x00\xFE\xFF", 4}, {"\x00<\x00?", 4}, {"<\x00?\x00", 4},
        {"\x00\x00\x00<", 4}, {"<\x00\x00\x00", 4},
    };
    for (std::string_view mark : kWide)
        if (StartsWith(bytes, mark))
            return SourceEncoding::Unicode;
    const std::string declared = DeclaredEncoding(bytes);
    if (!declared.empty())
        return IsWindowsSingleByte(declared) ? SourceEncoding::Cp1252 : SourceEncoding::Utf8;
    return IsValidUtf8(bytes) ? SourceEncoding::Utf8 : SourceEncoding::Cp1252;
}

bool IsTextNode(const pugi::xml_node& node)
{
    return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

// All the text below element, in document order. Walked without recursion: a hostile document may
// nest deeper than the stack allows.
std::string DescendantText(const pugi::xml_node& element)
{
    std::string text;
    pugi::xml_node node = element.first_child();
    while (node) {
        if (IsTextNode(node))
            text += node.value();
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node != element && !node.next_sibling())
            node = node.parent();
        if (node == element)
            break;
        node = node.next_sibling();
    }
    return text;
}

std::string TrimXmlSpace(const std::string& s)
{
    size_t begin = 0;
    size_t end = s.size();
    while (begin < end && IsXmlSpace(s[begin]))
        ++begin;
    while (end > begin && IsXmlSpace(s[end - 1]))
        --end;
    return s.substr(begin, end - begin);
}

int ElementIndex(const char* name)
{
    for (size_t i = 0; i < kPadElementCount; ++i)
        if (std::strcmp(name, kElementNames[i]) == 0)
            return static_cast<int>(i);
    return -1;
}

}  // namespace

const char* PadElementName(PadElement element)
{
    return kElementNames[static_cast<size_t>(element)];
}

bool PadDocument::AnyFound() const
{
    return std::any_of(values.begin(), values.end(), [](const PadValue& v) { return v.state != PadValue::Absent; });
}

PadDocument ReadPadDocument(std::string_view bytes)
{
    PadDocument result;
    const SourceEncoding encoding = DetectEncoding(bytes);
    std::string converted;
    if (encoding == SourceEncoding::Cp1252) {
        converted = Cp1252ToUtf8(bytes);
        bytes = converted;
    }

    // The default options: no document type node, only the five predefined entities and character
    // references are expanded, nothing is ever loaded from elsewhere.
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed =
        doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default,
                        encoding == SourceEncoding::Unicode ? pugi::encoding_auto : pugi::encoding_utf8);
    if (!parsed) {
        result.error = std::string(parsed.description()) + " at offset " + std::to_string(parsed.offset);
        return result;
    }
    result.parsed = true;

    size_t found = 0;
    pugi::xml_node node = doc.first_child();
    while (node && found < kPadElementCount) {
        if (node.type() == pugi::node_element) {
            const int index = ElementIndex(node.name());
            if (index >= 0 && result.values[index].state == PadValue::Absent) {
                PadValue& value = result.values[index];
                // A text that is not valid UTF-8 (raw bytes in a file declared UTF-8) was written by a
                // Windows editor and is Windows-1252.
                value.text = StoredTextToUtf8(TrimXmlSpace(DescendantText(node)));
                value.state = value.text.empty() ? PadValue::Empty : PadValue::Text;
                ++found;
            }
        }
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node && !node.next_sibling())
            node = node.parent();
        if (node)
            node = node.next_sibling();
    }
    return result;
}
