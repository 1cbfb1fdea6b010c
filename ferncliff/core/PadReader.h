#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

// Reads a PAD description file by element name only, without any window or program data.

// The elements the import takes, in reading order.
enum class PadElement : size_t {
    Company_Name,
    Company_WebSite_URL,
    General_Email,
    Program_Name,
    Program_Specific_Category,
    Program_Category_Class,
    Keywords,
    Char_Desc_80,
    Primary_Download_URL,
    Program_Version,
    Author_First_Name,
    Author_Last_Name,
    Application_Screenshot_URL,
    Application_Order_URL,
    File_Size_K,
    File_Size_MB,
    Secondary_Download_URL,
    Application_Info_URL,
    Program_Cost_Dollars,
    Program_OS_Support,
    Application_Icon_URL,
    Country,
    City_Town,
    Address_1,
    Zip_Postal_Code,
    State_Province,
    Sales_Phone,
};
constexpr size_t kPadElementCount = 27;

// The element's name as it stands in PAD files.
const char* PadElementName(PadElement element);

struct PadValue {
    enum State { Absent, Empty, Text };
    State state = Absent;
    std::string text;  // UTF-8; empty unless state is Text
};

struct PadDocument {
    // False when the bytes are not a well-formed XML document; then every value is absent.
    bool parsed = false;
    std::string error;  // the parser's description of why it did not parse
    std::array<PadValue, kPadElementCount> values;

    const PadValue& operator[](PadElement element) const { return values[static_cast<size_t>(element)]; }
    // True when at least one of the elements is in the document.
    bool AnyFound() const;
};

// Parses a PAD file's bytes. Each element is searched by name at any depth; the first in document order
// gives its value: all the text below it, trimmed of surrounding white space. A document declared in
// Windows-1252, ISO-8859-1 or US-ASCII, or undeclared and not valid UTF-8, is read as Windows-1252; every
// value is valid UTF-8. Document type declarations are skipped: no entity of theirs is expanded and nothing
// outside the bytes is ever read.
PadDocument ReadPadDocument(std::string_view bytes);
