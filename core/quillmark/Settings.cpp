/*
 * Keeps the program's settings as one property-list document: the user file path and the column
 * widths of the two lists. The document is enciphered with RC4Crypt under the key RC4SetSuiteKey
 * sets. LoadSettings hands LoadSettingsDocument a builder for the default document, copies the
 * values it finds into g_appData, and gives widths whose first entry is zero back their defaults.
 * SaveSettings builds the document from g_appData, serializes and enciphers it, then writes it as
 * "sysdata" followed by its length as "sysdatasize".
 */
#include "Settings.h"

#include "AppData.h"
#include "MessageBox.h"
#include "PropList.h"
#include "Rc4.h"
#include "SettingsDocument.h"
#include "TextUtil.h"
#include "platform/SettingsStore.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace {

const char kSettingsKey[] = "Software\\Corvessa\\Quillmark";
// The settings document is a container document: it can never be larger than the format allows.
constexpr size_t kSettingsValueLimit = static_cast<size_t>(kPropMaxDocumentBytes);

// An empty optional means neither call could open the key; SaveSettings then shows a rights
// message and writes nothing.
std::optional<CSettingsKey> OpenOrCreateKey()
{
    std::optional<CSettingsKey> key = CSettingsKey::Open(kSettingsKey, false);
    if (!key)
        key = CSettingsKey::Open(kSettingsKey, true);
    return key;
}

// BuildDefaultSettings calls this because the default document carries no widths, so a first start
// still gets default columns in g_appData.
void ResetWidths()
{
    std::copy(std::begin(kDefaultLinkColumnWidths), std::end(kDefaultLinkColumnWidths), g_appData.linkme_column_width);
    std::copy(std::begin(kDefaultSiteColumnWidths), std::end(kDefaultSiteColumnWidths), g_appData.m_column_width);
}

// Each call starts from a fresh state, so every buffer is processed from the start of the key
// stream; RC4 is symmetric, so the same routine also undoes it.
void Encipher(unsigned char* buffer, int length)
{
    RC4STATE state;
    RC4SetSuiteKey(&state);
    RC4Crypt(buffer, length, &state);
}

// Copies only on a zero result, so a missing value leaves the widths as they were. A first width
// of 0 counts as no stored widths, and all kColumnWidthCount entries go back to the defaults.
void ReadWidths(const PROPLIST* doc, const char* name, int32_t* widths, const int32_t* defaults)
{
    unsigned char bytes[kColumnWidthCount * 4];
    std::memcpy(bytes, widths, sizeof bytes);
    if (PropListGetValue(name, bytes, sizeof bytes, doc) == 0)
        std::memcpy(widths, bytes, sizeof bytes);
    if (widths[0] == 0)
        std::copy(defaults, defaults + kColumnWidthCount, widths);
}

}  // namespace

// On success *outBuffer is the serialized, enciphered buffer, which the caller releases with
// PropBufferFree, as LoadSettings' builder does. On any failure the outputs stay null and 0 and -1
// is returned.
int BuildDefaultSettings(unsigned char** outBuffer, int* outLength)
{
    *outBuffer = nullptr;
    *outLength = 0;
    ResetWidths();
    PROPLIST* doc = nullptr;
    if (PropListCreate(&doc) != 0)
        return -1;
    const bool built = PropListAddText(doc, "", "qmkuserfile", 0) == 0 && PropListAddInt(doc, 0, "database_type", 0) == 0;
    int result = built ? PropListSerialize(doc, outBuffer, outLength) : -1;
    PropListFree(doc);
    if (result != 0)
        return -1;
    Encipher(*outBuffer, *outLength);
    return 0;
}

int LoadSettings(bool create)
{
    InitStateTexts();
    // LoadSettingsDocument decides when to call the builder; the builder copies the buffer into
    // out and frees the original, so nothing leaks whichever way it returns.
    const SettingsDefaults defaults = [](std::vector<unsigned char>& out) {
        unsigned char* buffer = nullptr;
        int length = 0;
        if (BuildDefaultSettings(&buffer, &length) != 0)
            return false;
        out.assign(buffer, buffer + length);
        PropBufferFree(buffer);
        return true;
    };
    PROPLIST* doc = nullptr;
    // A nonzero result is passed on unchanged and g_appData keeps its current values.
    if (const int result = LoadSettingsDocument(kSettingsKey, create, defaults, &doc); result != 0)
        return result;

    std::vector<char> path(4096, '\0');
    // The last byte is forced to zero so strnlen stops inside the buffer. A value that filled the
    // buffer (n + 1 >= 4096) is passed to StoredTextToUtf8 with its cut flag set.
    if (PropListGetValue("qmkuserfile", path.data(), static_cast<int>(path.size()), doc) == 0) {
        path.back() = '\0';
        size_t n = strnlen(path.data(), path.size());
        CopyField(g_appData.m_szUserFile, StoredTextToUtf8(std::string_view(path.data(), n), n + 1 >= path.size()));
    }
    ReadWidths(doc, "linkme_column_width", g_appData.linkme_column_width, kDefaultLinkColumnWidths);
    ReadWidths(doc, "m_column_width", g_appData.m_column_width, kDefaultSiteColumnWidths);
    PropListFree(doc);
    return 0;
}

// Returns 0 only when both values were written. A serialization failure leaves the store
// untouched.
int SaveSettings()
{
    PROPLIST* doc = nullptr;
    if (PropListCreate(&doc) != 0)
        return -1;
    // A document missing an item is never stored: the previous value is better than a partial one.
    const bool built =
        PropListAddText(doc, g_appData.m_szUserFile, "qmkuserfile", 0) == 0 &&
        PropListAddBlob(doc, g_appData.linkme_column_width, sizeof g_appData.linkme_column_width, "linkme_column_width", 0) == 0 &&
        PropListAddBlob(doc, g_appData.m_column_width, sizeof g_appData.m_column_width, "m_column_width", 0) == 0;
    unsigned char* buffer = nullptr;
    int length = 0;
    int serialized = built ? PropListSerialize(doc, &buffer, &length) : -1;
    PropListFree(doc);
    if (serialized != 0)
        return -1;

    std::optional<CSettingsKey> key = OpenOrCreateKey();
    if (!key) {
        PropBufferFree(buffer);
        ShowMessage("Write reg error,maybe you have not enough rights!");
        return -1;
    }
    Encipher(buffer, length);
    // The two values are written one after the other; when the length cannot follow its value, the
    // previous value goes back, so the pair stays one that the next start can read.
    std::vector<unsigned char> previous;
    // The old value is read before anything is written, up to the container format's limit;
    // hadPrevious false means there is nothing to restore.
    const bool hadPrevious = key->ReadBinary("sysdata", previous, kSettingsValueLimit);
    bool ok = key->WriteBinary("sysdata", buffer, static_cast<size_t>(length));
    // Example: the new value is written but the length write fails. ok becomes false and the old
    // value is written back, so the stored length still fits it; without an old value the new one
    // stays.
    if (ok && !key->WriteNumber("sysdatasize", static_cast<uint32_t>(length))) {
        ok = false;
        if (hadPrevious)
            key->WriteBinary("sysdata", previous.data(), previous.size());
    }
    PropBufferFree(buffer);
    return ok ? 0 : -1;
}
