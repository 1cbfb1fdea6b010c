/*
 * Turns the JSON answers of the page scripts into a CPageSnapshot of page elements and a
 * CPageTexts of element texts, merges texts into a snapshot, and writes the user's decisions back
 * as JSON. Each parser resets its output, reads the text with ParseJson, checks the header members
 * and then each element, and moves the result into the output only when every check passes. A
 * failure therefore leaves the output in its default state. MergeTexts moves elements to the
 * positions renumbered by the text script and slots new text-only elements in by document order.
 * BuildDecisionsJson lists only the elements that hold a decision, and ParseApplyResult reads the
 * answer to that list.
 */
#include "PageSnapshot.h"

#include "Json.h"

#include <algorithm>
#include <climits>

const std::string& CSnapshotElement::GetText() const
{
    // A reference is returned, so the empty fallback must outlive the call.
    static const std::string kEmpty;
    return m_text ? *m_text : kEmpty;
}

std::string CSnapshotElement::GetType() const
{
    // The rules pass an empty type for a text area, whatever the browser calls it.
    return m_tag == "TEXTAREA" ? std::string() : m_type;
}

std::string CSnapshotElement::GetValue() const
{
    // A value set by the user takes the place of the one read from the page.
    return m_newValue ? *m_newValue : m_value;
}

std::string CSnapshotElement::GetOptionText(int index) const
{
    // An index out of range gives an empty string, and SelectOption ignores such an index in the
    // same way.
    if (index < 0 || index >= GetOptionCount())
        return std::string();
    return m_options[static_cast<size_t>(index)];
}

void CSnapshotElement::SelectOption(int index)
{
    if (index >= 0 && index < GetOptionCount())
        m_newSelection = index;
}

bool CPageSnapshot::HasDecisions() const
{
    for (const auto& e : m_elements)
        if (e.HasDecision())
            return true;
    return false;
}

int CPageSnapshot::GetEndPosition() const
{
    // A snapshot of the whole document ends at the document's element count. A truncated one ends
    // one past the last element read: 58 after an element at 57, or 0 when there are none.
    if (!m_truncated)
        return m_documentElementCount;
    return m_elements.empty() ? 0 : m_elements.back().m_position + 1;
}

bool CPageSnapshot::TextKnownAt(int position) const
{
    // Ranges are half-open [from, to), as stored by the parsers and by MergeTexts.
    for (const auto& [from, to] : m_textRanges)
        if (position >= from && position < to)
            return true;
    return false;
}

bool CPageSnapshot::MergeTexts(const CPageTexts& texts)
{
    const std::vector<int>& remap = texts.GetRemap();
    const int count = texts.GetDocumentElementCount();
    // Refuses texts for another snapshot, stale texts, a remap that does not give exactly one new
    // position per element, and a range that ends past the new count; nothing is changed on
    // refusal.
    if (texts.GetSnapshotId() != m_id || texts.IsStale() || remap.size() != m_elements.size() ||
        texts.GetTo() > count)
        return false;
    // The snapshot's elements keep their order in the document; an element listed again among the texts
    // must come back with its own tag.
    for (size_t k = 0; k < remap.size(); ++k)
        if (remap[k] < 0 || remap[k] >= count || (k > 0 && remap[k] <= remap[k - 1]))
            return false;
    // remap rises strictly, so a binary search finds whether an entry's position belongs to an
    // element the snapshot already has.
    for (const auto& entry : texts.Entries()) {
        const auto at = std::lower_bound(remap.begin(), remap.end(), entry.position);
        if (at != remap.end() && *at == entry.position &&
            m_elements[static_cast<size_t>(at - remap.begin())].m_tag != entry.tag)
            return false;
    }
    bool moved = false;
    // With remap [3, 7, 12] the three elements move to those positions, and any change of position
    // sets moved.
    for (size_t k = 0; k < remap.size(); ++k) {
        moved = moved || m_elements[k].m_position != remap[k];
        m_elements[k].m_position = remap[k];
    }
    // Texts read before for positions that moved no longer say where they belong.
    if (moved || count != m_documentElementCount)
        m_textRanges.clear();
    m_documentElementCount = count;
    m_shape = Shape::Document;
    // From here on the snapshot carries the renumbered id, so a later set of texts must carry that
    // id.
    m_id = texts.GetRenumberedId();

    std::vector<CSnapshotElement> merged;
    merged.reserve(m_elements.size() + texts.Entries().size());
    auto next = m_elements.begin();
    // Merges two rising lists of positions: elements at 3, 7 and 12 with entries at 5 and 7 give
    // 3, a new element at 5, 7 with its text, and then 12.
    for (const auto& entry : texts.Entries()) {
        while (next != m_elements.end() && next->m_position < entry.position)
            merged.push_back(std::move(*next++));
        if (next != m_elements.end() && next->m_position == entry.position) {
            merged.push_back(std::move(*next++));
        } else {
            CSnapshotElement e;
            e.m_position = entry.position;
            e.m_tag = entry.tag;
            merged.push_back(std::move(e));
        }
        // The shared pointer is copied, so the element and the texts share one string.
        merged.back().m_text = entry.text;
    }
    while (next != m_elements.end())
        merged.push_back(std::move(*next++));
    m_elements = std::move(merged);
    // An empty range adds nothing to the texts known.
    if (texts.GetTo() > texts.GetFrom())
        m_textRanges.emplace_back(texts.GetFrom(), texts.GetTo());
    return true;
}

namespace {

bool Fail(std::string* error, const std::string& what)
{
    if (error)
        *error = what;
    return false;
}

// An optional string member: absent leaves out unchanged; present must be a string.
bool ReadString(const CJsonValue& object, const char* key, std::string& out)
{
    const CJsonValue* v = object.Find(key);
    if (!v)
        return true;
    if (!v->IsString())
        return false;
    out = v->GetString();
    return true;
}

bool ReadRequiredString(const CJsonValue& object, const char* key, std::string& out)
{
    // Unlike ReadString, an absent member is a failure here.
    return object.Find(key) && ReadString(object, key, out);
}

// Required: a missing member or a value that is not a boolean fails.
bool ReadBool(const CJsonValue& object, const char* key, bool& out)
{
    const CJsonValue* v = object.Find(key);
    if (!v || !v->IsBool())
        return false;
    out = v->GetBool();
    return true;
}

// Required: a missing, non-numeric, fractional or out-of-range value fails, and out is then left
// unchanged.
bool ReadInt(const CJsonValue& object, const char* key, int64_t minValue, int64_t maxValue, int& out)
{
    const CJsonValue* v = object.Find(key);
    int64_t n;
    if (!v || !v->GetInt(n, minValue, maxValue))
        return false;
    out = static_cast<int>(n);
    return true;
}

} // namespace

namespace {

// The texts array shared by the snapshot and the text script's answers.
bool ReadTexts(const CJsonValue& root, std::vector<std::shared_ptr<const std::string>>& texts)
{
    const CJsonValue* t = root.Find("texts");
    if (!t || !t->IsArray())
        return false;
    texts.reserve(t->GetArray().size());
    for (const auto& item : t->GetArray()) {
        if (!item.IsString())
            return false;
        // Each text is held by a shared pointer, so elements that refer to the same index share
        // one string.
        texts.push_back(std::make_shared<const std::string>(item.GetString()));
    }
    return true;
}

// An element's optional text reference: present only inside [from, to), and pointing at a text.
bool ReadTextReference(const CJsonValue& item, int position, int from, int to,
                       const std::vector<std::shared_ptr<const std::string>>& texts,
                       std::shared_ptr<const std::string>& out)
{
    if (!item.Find("t"))
        return true;
    int index = -1;
    // With an empty table the upper bound is -1, so every reference fails; a reference on an
    // element outside the range of texts read fails as well.
    if (position < from || position >= to ||
        !ReadInt(item, "t", 0, static_cast<int64_t>(texts.size()) - 1, index))
        return false;
    out = texts[static_cast<size_t>(index)];
    return true;
}

} // namespace

bool ParsePageSnapshot(std::string_view json, CPageSnapshot& out, std::string* error)
{
    // out is reset first so that any failure below leaves it in its default state.
    out = CPageSnapshot();
    CJsonValue root;
    std::string jsonError;
    if (!ParseJson(json, root, &jsonError))
        return Fail(error, "snapshot is not JSON: " + jsonError);
    if (!root.IsObject())
        return Fail(error, "snapshot is not an object");

    CPageSnapshot snap;
    int version = 0;
    if (!ReadInt(root, "v", 2, 2, version))
        return Fail(error, "unknown snapshot version");
    int textFrom = 0, textTo = 0;
    // The || chain is evaluated left to right, so count is set before textFrom and textTo are
    // bounded by it, and textTo must be at least textFrom.
    if (!ReadInt(root, "id", 0, INT_MAX, snap.m_id) || !ReadRequiredString(root, "url", snap.m_url) ||
        !ReadRequiredString(root, "title", snap.m_title) || !ReadBool(root, "html", snap.m_isHtml) ||
        !ReadBool(root, "truncated", snap.m_truncated) ||
        !ReadInt(root, "count", 0, INT_MAX, snap.m_documentElementCount) ||
        !ReadInt(root, "total", 0, INT_MAX, snap.m_pageElementCount) ||
        !ReadInt(root, "textFrom", 0, snap.m_documentElementCount, textFrom) ||
        !ReadInt(root, "textTo", textFrom, snap.m_documentElementCount, textTo))
        return Fail(error, "snapshot header member missing or of the wrong type");
    if (!ReadString(root, "doc", snap.m_document))
        return Fail(error, "snapshot document token is not a string");
    // An empty range [n, n) is not recorded.
    if (textTo > textFrom)
        snap.m_textRanges.emplace_back(textFrom, textTo);
    std::string shape;
    if (!ReadRequiredString(root, "shape", shape) || (shape != "document" && shape != "forms" && shape != "root"))
        return Fail(error, "unknown snapshot shape");
    snap.m_shape = shape == "root" ? CPageSnapshot::Shape::Root
                   : shape == "forms" ? CPageSnapshot::Shape::Forms : CPageSnapshot::Shape::Document;

    std::vector<std::shared_ptr<const std::string>> texts;
    if (!ReadTexts(root, texts))
        return Fail(error, "snapshot texts missing or not strings");

    const CJsonValue* elements = root.Find("elements");
    if (!elements || !elements->IsArray())
        return Fail(error, "snapshot elements missing");
    snap.m_elements.reserve(elements->GetArray().size());
    int lastPosition = -1;
    for (const auto& item : elements->GetArray()) {
        const std::string where = "element " + std::to_string(snap.m_elements.size()) + ": ";
        if (!item.IsObject())
            return Fail(error, where + "not an object");
        CSnapshotElement e;
        // Positions rise strictly and stay inside the document: the apply script relies on them.
        if (!ReadInt(item, "i", lastPosition + 1, static_cast<int64_t>(snap.m_documentElementCount) - 1, e.m_position))
            return Fail(error, where + "position missing, out of order or out of range");
        // The next element must lie past this one: after 4 the allowed range starts at 5, and with
        // a count of 0 the range 0 to -1 rejects every element.
        lastPosition = e.m_position;
        if (!ReadRequiredString(item, "tag", e.m_tag) || e.m_tag.empty())
            return Fail(error, where + "tag missing");
        if (!ReadString(item, "name", e.m_name) || !ReadString(item, "type", e.m_type) ||
            !ReadString(item, "value", e.m_value) || !ReadString(item, "src", e.m_src) ||
            !ReadString(item, "href", e.m_href))
            return Fail(error, where + "a text member is not a string");
        if (const CJsonValue* opts = item.Find("opts")) {
            if (!opts->IsArray())
                return Fail(error, where + "options are not an array");
            for (const auto& o : opts->GetArray()) {
                if (!o.IsString())
                    return Fail(error, where + "an option is not a string");
                e.m_options.push_back(o.GetString());
            }
        }
        // -1 marks no selection, so an element without options passes only with -1.
        if (item.Find("sel") &&
            !ReadInt(item, "sel", -1, static_cast<int64_t>(e.m_options.size()) - 1, e.m_selectedIndex))
            return Fail(error, where + "selected index out of range");
        if (!ReadTextReference(item, e.m_position, textFrom, textTo, texts, e.m_text))
            return Fail(error, where + "text reference out of range or outside the texts read");
        snap.m_elements.push_back(std::move(e));
    }
    out = std::move(snap);
    if (error)
        error->clear();
    return true;
}

bool ParsePageTexts(std::string_view json, CPageTexts& out, std::string* error)
{
    out = CPageTexts();
    CJsonValue root;
    std::string jsonError;
    if (!ParseJson(json, root, &jsonError))
        return Fail(error, "texts are not JSON: " + jsonError);
    if (!root.IsObject())
        return Fail(error, "texts are not an object");
    CPageTexts texts;
    int version = 0;
    if (!ReadInt(root, "v", 2, 2, version))
        return Fail(error, "unknown texts version");
    if (!ReadInt(root, "id", 0, INT_MAX, texts.m_snapshotId) || !ReadBool(root, "stale", texts.m_stale) ||
        !ReadBool(root, "truncated", texts.m_truncated) || !ReadInt(root, "from", 0, INT_MAX, texts.m_from) ||
        !ReadInt(root, "to", texts.m_from, INT_MAX, texts.m_to))
        return Fail(error, "texts header member missing or of the wrong type");
    // Texts that are not stale must bring the new positions and counts that MergeTexts needs;
    // stale ones may leave them out.
    if (!texts.m_stale) {
        const CJsonValue* remap = root.Find("remap");
        if (!remap || !remap->IsArray() || !ReadInt(root, "count", 0, INT_MAX, texts.m_count) ||
            texts.m_to > texts.m_count || !ReadInt(root, "renumbered", 0, INT_MAX, texts.m_renumberedId))
            return Fail(error, "texts without the snapshot's new positions");
        for (const auto& item : remap->GetArray()) {
            int64_t position = 0;
            // Each new position must lie inside the new count; MergeTexts checks their order
            // later.
            if (!item.GetInt(position, 0, static_cast<int64_t>(texts.m_count) - 1))
                return Fail(error, "a new position out of range");
            texts.m_remap.push_back(static_cast<int>(position));
        }
    }
    std::vector<std::shared_ptr<const std::string>> table;
    if (!ReadTexts(root, table))
        return Fail(error, "texts missing or not strings");
    const CJsonValue* elements = root.Find("elements");
    if (!elements || !elements->IsArray())
        return Fail(error, "text elements missing");
    // Entries start at from and rise strictly below to: for from 10 and to 20, the first may be 10
    // and the last 19.
    int lastPosition = texts.m_from - 1;
    for (const auto& item : elements->GetArray()) {
        const std::string where = "text element " + std::to_string(texts.m_entries.size()) + ": ";
        CPageTexts::Entry entry;
        if (!item.IsObject() || !ReadInt(item, "i", static_cast<int64_t>(lastPosition) + 1,
                                         static_cast<int64_t>(texts.m_to) - 1, entry.position))
            return Fail(error, where + "position missing, out of order or out of range");
        lastPosition = entry.position;
        if (!ReadRequiredString(item, "tag", entry.tag) || entry.tag.empty())
            return Fail(error, where + "tag missing");
        // Unlike a snapshot element, each text entry must carry a text reference.
        if (!item.Find("t") || !ReadTextReference(item, entry.position, texts.m_from, texts.m_to, table, entry.text))
            return Fail(error, where + "text reference missing or out of range");
        texts.m_entries.push_back(std::move(entry));
    }
    // A stale answer must be empty, with no entries and an empty range.
    if (texts.m_stale && (!texts.m_entries.empty() || texts.m_to != texts.m_from))
        return Fail(error, "stale texts carry texts");
    out = std::move(texts);
    if (error)
        error->clear();
    return true;
}

std::string BuildDecisionsJson(const CPageSnapshot& snapshot)
{
    // One element with a chosen option gives [{"i":4,"tag":"SELECT","o":2}], and a snapshot with
    // no decisions gives [].
    std::string out = "[";
    bool first = true;
    for (const auto& e : snapshot.Elements()) {
        if (!e.HasDecision())
            continue;
        if (!first)
            out += ',';
        first = false;
        out += "{\"i\":" + std::to_string(e.GetPosition()) + ",\"tag\":" + JsonQuote(e.GetTag());
        if (e.GetNewValue())
            out += ",\"v\":" + JsonQuote(*e.GetNewValue());
        if (e.GetNewSelection() >= 0)
            out += ",\"o\":" + std::to_string(e.GetNewSelection());
        // A click is written as the number 1.
        if (e.IsClicked())
            out += ",\"c\":1";
        out += '}';
    }
    out += ']';
    return out;
}

bool ParseApplyResult(std::string_view json, ApplyResult& out, std::string* error)
{
    out = ApplyResult();
    CJsonValue root;
    std::string jsonError;
    if (!ParseJson(json, root, &jsonError))
        return Fail(error, "apply result is not JSON: " + jsonError);
    ApplyResult r;
    // A root that is not an object fails here, because Find on it returns nullptr.
    if (!ReadBool(root, "stale", r.stale) || !ReadInt(root, "applied", 0, INT_MAX, r.applied) ||
        !ReadInt(root, "skipped", 0, INT_MAX, r.skipped) || !ReadBool(root, "clicked", r.clicked))
        return Fail(error, "apply result member missing or of the wrong type");
    // lines is optional; when it is absent, r.lines stays empty.
    if (const CJsonValue* lines = root.Find("lines")) {
        if (!lines->IsArray())
            return Fail(error, "apply result lines are not an array");
        r.lines.reserve(lines->GetArray().size());
        for (const auto& line : lines->GetArray()) {
            if (!line.IsString())
                return Fail(error, "an apply result line is not a string");
            r.lines.push_back(line.GetString());
        }
    }
    out = std::move(r);
    if (error)
        error->clear();
    return true;
}
