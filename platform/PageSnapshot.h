#pragma once

#include "platform/FormElement.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CPageSnapshot;
class CPageTexts;

// One element of a page snapshot: what the browser reported for it, and the decisions the engine
// records on it (new value, selected option, click) for the apply script.
class CSnapshotElement : public IFormElement {
public:
    CSnapshotElement() = default;

    // Position among all elements of the document, in document order (the root is 0).
    int GetPosition() const { return m_position; }
    // Upper case, as the browser gives it ("INPUT", "A", ...).
    const std::string& GetTag() const { return m_tag; }
    const std::string& GetHref() const { return m_href; }
    // The element's text with white space trimmed at both ends; empty when none was read (HasText()
    // tells; CPageSnapshot::TextKnownAt tells whether one could have been).
    const std::string& GetText() const;
    bool HasText() const { return m_text != nullptr; }
    // The option selected when the snapshot was taken (-1: none, or not a list).
    int GetSelectedIndex() const { return m_selectedIndex; }

    // IFormElement. GetValue answers the value written by SetValue, once there is one.
    std::string GetName() const override { return m_name; }
    std::string GetType() const override;   // empty for a text area
    std::string GetValue() const override;
    std::string GetSrc() const override { return m_src; }
    void SetValue(const std::string& value) override { m_newValue = value; }
    int GetOptionCount() const override { return static_cast<int>(m_options.size()); }
    std::string GetOptionText(int index) const override;
    void SelectOption(int index) override;   // an index outside the options is ignored

    // Decisions.
    void Click() { m_click = true; }
    bool IsClicked() const { return m_click; }
    const std::optional<std::string>& GetNewValue() const { return m_newValue; }
    int GetNewSelection() const { return m_newSelection; }   // -1: none
    bool HasDecision() const { return m_newValue || m_newSelection >= 0 || m_click; }

private:
    friend bool ParsePageSnapshot(std::string_view, CPageSnapshot&, std::string*);
    friend class CPageSnapshot;

    int m_position = -1;
    std::string m_tag;
    std::string m_name;
    std::string m_type;
    std::string m_value;
    std::string m_src;
    std::string m_href;
    std::vector<std::string> m_options;
    int m_selectedIndex = -1;
    std::shared_ptr<const std::string> m_text;   // texts are shared: nested elements often have the same

    std::optional<std::string> m_newValue;
    int m_newSelection = -1;
    bool m_click = false;
};

// What one snapshot script reported about the top-level document.
class CPageSnapshot {
public:
    int GetId() const { return m_id; }            // identifies the snapshot for the apply script
    // The same for every snapshot of one document, different for every other document (empty: unknown).
    const std::string& GetDocumentToken() const { return m_document; }
    const std::string& GetUrl() const { return m_url; }
    const std::string& GetTitle() const { return m_title; }
    bool IsHtml() const { return m_isHtml; }      // false: not an HTML document, not to be walked
    // True when the page was too large: the elements (in document order) stop before its end.
    bool IsTruncated() const { return m_truncated; }
    // The positions the elements are numbered in: the document's elements, or (a snapshot of the form
    // elements alone) the listed elements, and one more when other elements follow the last one.
    int GetDocumentElementCount() const { return m_documentElementCount; }
    // The number of elements the document had.
    int GetPageElementCount() const { return m_pageElementCount; }
    // The position after the last element the snapshot covers (the count, unless truncated).
    int GetEndPosition() const;
    // What was listed: the elements by their document positions; the form elements alone (with the
    // root first when texts were asked and no other can matter), numbered among themselves; or the root
    // alone, its text holding an answer (the rest of the page was not looked at).
    enum class Shape { Document, Forms, Root };
    Shape GetShape() const { return m_shape; }
    bool IsRootOnly() const { return m_shape == Shape::Root; }

    // Texts were read for some positions (TextKnownAt).
    bool HasTexts() const { return !m_textRanges.empty(); }
    // Whether the texts of the element at this position were read: an element there without a text
    // has none that matters (it was left out as unable to hold an answer), or is not in the list at all.
    bool TextKnownAt(int position) const;

    // The INPUT, TEXTAREA, SELECT, A and IMG elements, and every element whose text was read, in
    // document order.
    std::vector<CSnapshotElement>& Elements() { return m_elements; }
    const std::vector<CSnapshotElement>& Elements() const { return m_elements; }

    bool HasDecisions() const;

    // Adds the texts read later for this snapshot: its elements take their document positions, and
    // elements not yet listed are inserted in their place. False, changing nothing, when the texts belong
    // to another snapshot or do not fit it.
    bool MergeTexts(const CPageTexts& texts);

private:
    friend bool ParsePageSnapshot(std::string_view, CPageSnapshot&, std::string*);

    int m_id = 0;
    std::string m_document;
    std::string m_url;
    std::string m_title;
    bool m_isHtml = false;
    bool m_truncated = false;
    Shape m_shape = Shape::Document;
    int m_documentElementCount = 0;
    int m_pageElementCount = 0;
    std::vector<std::pair<int, int>> m_textRanges;   // [from, to) of positions whose texts were read
    std::vector<CSnapshotElement> m_elements;
};

// Texts read after a snapshot for the elements after one of its elements (the engine needs them only
// once a trigger fired in the middle of a walk). Positions are the document's: the snapshot's elements
// are numbered anew by GetRemap.
class CPageTexts {
public:
    int GetSnapshotId() const { return m_snapshotId; }
    // The snapshot's document is gone, or one of its elements left it: nothing was read.
    bool IsStale() const { return m_stale; }
    bool IsTruncated() const { return m_truncated; }  // the snapshot's budget ran out before the end
    // The document position of each element of the snapshot, in its order; the document's element count;
    // the id the snapshot numbered so goes by (for the apply script).
    const std::vector<int>& GetRemap() const { return m_remap; }
    int GetRenumberedId() const { return m_renumberedId; }
    int GetDocumentElementCount() const { return m_count; }
    // Texts were read for the positions [from, to): an element there that is not listed has none that matters.
    int GetFrom() const { return m_from; }
    int GetTo() const { return m_to; }
    struct Entry {
        int position;
        std::string tag;
        std::shared_ptr<const std::string> text;
    };
    const std::vector<Entry>& Entries() const { return m_entries; }

private:
    friend bool ParsePageTexts(std::string_view, CPageTexts&, std::string*);

    int m_snapshotId = 0;
    bool m_stale = false;
    bool m_truncated = false;
    std::vector<int> m_remap;
    int m_renumberedId = 0;
    int m_count = 0;
    int m_from = 0;
    int m_to = 0;
    std::vector<Entry> m_entries;
};

// Reads the snapshot script's JSON. Any deviation from its shape (wrong types, positions out of order or
// out of range, text references that point nowhere or outside the positions whose texts were read) fails
// the whole snapshot: out is then empty.
bool ParsePageSnapshot(std::string_view json, CPageSnapshot& out, std::string* error = nullptr);

// Reads the text script's JSON, as strictly (positions rising inside [from, to)).
bool ParsePageTexts(std::string_view json, CPageTexts& out, std::string* error = nullptr);

// The decisions of a snapshot as the apply script's JSON argument: an array, in document order, of
// {"i": position, "tag": tag, "v": new value, "o": option index, "c": 1 to click}, one entry per element
// with a decision (value and option first, then the click).
std::string BuildDecisionsJson(const CPageSnapshot& snapshot);

// What the apply script reports.
struct ApplyResult {
    bool stale = false;   // the document is not the one of the snapshot: nothing was applied
    int applied = 0;      // decisions carried out
    int skipped = 0;      // decisions whose element is gone or no longer matches
    bool clicked = false; // the click was carried out
    // The lines of the page's texts before the click, when they were asked for (trimmed, each once).
    std::vector<std::string> lines;
};
bool ParseApplyResult(std::string_view json, ApplyResult& out, std::string* error = nullptr);
