#pragma once

// The parts of the project document both programs write and read alike: texts stored under their
// members' names, the site-state table "m_searchengine" with its count, tables read row by row and
// cell by name, and the serialised, enciphered whole.

#include "core/PropList.h"
#include "core/RecordText.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

// One text of the project: its key (the member's name), the field and its width in bytes.
struct ProjectText {
    const char* key;
    char* text;
    size_t width;
};

// Adds the texts in this order (PropListAddText, flag 0); false when one cannot be added.
bool AddProjectTexts(PROPLIST* doc, std::span<const ProjectText> texts);
// Copies each text the document holds (the first item of its key) into its field, decoded (Windows-1252
// when it is not UTF-8) and cut on a character; a text the document does not hold keeps its value.
void ReadProjectTexts(const PROPLIST* doc, std::span<const ProjectText> texts);
// Copies every field of from into the field at the same place of to (the same layout).
void CopyProjectTexts(std::span<const ProjectText> from, std::span<const ProjectText> to);

// One site record as the site-state table sees it: its name, state, message and rank.
struct SiteStateRef {
    const char* name;
    size_t nameWidth;
    char* state;
    size_t stateWidth;
    char* message;
    size_t messageWidth;
    int32_t* rank;
};

// The state references of a program's site records (szname, szstate, szerrormsg, rank), in order.
template <class Site>
std::vector<SiteStateRef> SiteStateRefs(const std::vector<Site*>& sites)
{
    std::vector<SiteStateRef> refs;
    refs.reserve(sites.size());
    for (Site* site : sites)
        refs.push_back({site->szname, sizeof site->szname, site->szstate, sizeof site->szstate, site->szerrormsg,
                        sizeof site->szerrormsg, &site->rank});
    return refs;
}

// Adds the table "m_searchengine" (cells "szname", "szstate", "szerrormsg" and "rank" of every site, in
// order) and its count "m_searchengine_count". False when memory ran out; a half-built table is released.
bool AddSiteStateTable(PROPLIST* doc, const std::vector<SiteStateRef>& sites);
// Every saved row of "m_searchengine" (as many as "m_searchengine_count" says and the table holds) gives
// its state, message and rank to every site whose name is the saved name exactly; a saved row whose name
// no site has is dropped. Each row is read once and the sites are found by name.
void ApplySavedSiteStates(const PROPLIST* doc, const std::vector<SiteStateRef>& sites);

// The saved count of a table's rows, bounded by the table (the first item of that name): a corrupt count
// must not run for ever or add empty records until memory runs out. Never negative.
int32_t SavedRowCount(const PROPLIST* doc, const char* countName, const char* tableName);

// Saved rows read straight from their table: each row is walked once and its cells are matched to the
// wanted columns by name, the first cell of each name as a lookup by name finds it. The values are taken
// as such a lookup (PropListGetTableCell) copies them into a text buffer of 2048 bytes or into an int32.
class CSavedRows {
public:
    CSavedRows(const PROPLIST* doc, const char* tableName, std::vector<const char*> columns);

    void SeekRow(int row);
    // The column's text, decoded (Windows-1252 when it is not UTF-8), cut on a character to the field.
    void Text(size_t column, char* field, size_t width) const;
    template <size_t W>
    void Text(size_t column, char (&field)[W]) const
    {
        Text(column, field, W);
    }
    template <size_t W>
    void Text(size_t column, RecordText<W>& field) const
    {
        std::string decoded;
        CopyField(field, DecodedText(column, decoded));
    }
    int32_t Int(size_t column) const;

private:
    // The column's text, decoded (Windows-1252 when it is not UTF-8) into decoded when it must be, uncut.
    std::string_view DecodedText(size_t column, std::string& decoded) const;

    std::vector<const char*> m_columns;
    const PROPTABLE* m_table = nullptr;
    mutable char m_intBytes[4] = {};  // an integer cell read as a text
    std::vector<const PROPCELL*> m_cells;
};

// Frees the document (if any); when it was built whole, serialises it and enciphers the buffer with the suite's
// key. The buffer belongs to the caller (PropBufferFree). 0, or -1 with no buffer.
int SerializeProjectDocument(PROPLIST* doc, bool builtWhole, unsigned char** outBuffer, int* outLength);

// Writes the project that saveData serialises to a temporary file beside the target and renames it over
// the old one, so that a failed save never touches the previous project. 0, or -1 with nothing written.
int SaveProjectFileWith(const std::string& path, const std::function<int(unsigned char**, int*)>& saveData);
