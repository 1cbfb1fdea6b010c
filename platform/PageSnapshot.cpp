#include "PageSnapshot.h"

#include "Json.h"

#include <climits>

const std::string& CSnapshotElement::GetText() const
{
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
    return m_newValue ? *m_newValue : m_value;
}

std::string CSnapshotElement::GetOptionText(int index) const
{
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
    return object.Find(key) && ReadString(object, key, out);
}

bool ReadBool(const CJsonValue& object, const char* key, bool& out)
{
    const CJsonValue* v = object.Find(key);
    if (!v || !v->IsBool())
        return false;
    out = v->GetBool();
    return true;
}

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

bool ParsePageSnapshot(std::string_view json, CPageSnapshot& out, std::string* error)
{
    out = CPageSnapshot();
    CJsonValue root;
    std::string jsonError;
    if (!ParseJson(json, root, &jsonError))
        return Fail(error, "snapshot is not JSON: " + jsonError);
    if (!root.IsObject())
        return Fail(error, "snapshot is not an object");

    CPageSnapshot snap;
    int version = 0;
    if (!ReadInt(root, "v", 1, 1, version))
        return Fail(error, "unknown snapshot version");
    if (!ReadInt(root, "id", 0, INT_MAX, snap.m_id) || !ReadRequiredString(root, "url", snap.m_url) ||
        !ReadRequiredString(root, "title", snap.m_title) || !ReadBool(root, "html", snap.m_isHtml) ||
        !ReadBool(root, "withText", snap.m_hasTexts) || !ReadBool(root, "truncated", snap.m_truncated) ||
        !ReadInt(root, "count", 0, INT_MAX, snap.m_documentElementCount))
        return Fail(error, "snapshot header member missing or of the wrong type");

    std::vector<std::shared_ptr<const std::string>> texts;
    if (snap.m_hasTexts) {
        const CJsonValue* t = root.Find("texts");
        if (!t || !t->IsArray())
            return Fail(error, "snapshot texts missing");
        texts.reserve(t->GetArray().size());
        for (const auto& item : t->GetArray()) {
            if (!item.IsString())
                return Fail(error, "snapshot text is not a string");
            texts.push_back(std::make_shared<const std::string>(item.GetString()));
        }
    }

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
        if (item.Find("sel") &&
            !ReadInt(item, "sel", -1, static_cast<int64_t>(e.m_options.size()) - 1, e.m_selectedIndex))
            return Fail(error, where + "selected index out of range");
        if (snap.m_hasTexts) {
            int textIndex = -1;
            if (!ReadInt(item, "t", 0, static_cast<int64_t>(texts.size()) - 1, textIndex))
                return Fail(error, where + "text reference missing or out of range");
            e.m_text = texts[static_cast<size_t>(textIndex)];
        }
        snap.m_elements.push_back(std::move(e));
    }
    out = std::move(snap);
    if (error)
        error->clear();
    return true;
}

std::string BuildDecisionsJson(const CPageSnapshot& snapshot)
{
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
    if (!ReadBool(root, "stale", r.stale) || !ReadInt(root, "applied", 0, INT_MAX, r.applied) ||
        !ReadInt(root, "skipped", 0, INT_MAX, r.skipped) || !ReadBool(root, "clicked", r.clicked))
        return Fail(error, "apply result member missing or of the wrong type");
    out = r;
    if (error)
        error->clear();
    return true;
}
