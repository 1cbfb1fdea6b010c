/*
 * Loads and saves the program's settings as one property-list document kept under a single key of
 * the settings store. LoadSettings first sets up the state texts, then asks LoadSettingsDocument
 * for the document, passing a callback that builds the enciphered default document for when none
 * is stored yet. It then reads the user file name and both column-width arrays of g_appData from
 * that document. SaveSettings builds a fresh document from g_appData, enciphers it and stores it
 * under the same key. BuildDefaultSettings also resets both width arrays, so a default document
 * always goes with default widths.
 */
#include "quillmark/core/Settings.h"

#include "quillmark/core/AppData.h"
#include "core/ColumnWidths.h"
#include "core/PropList.h"
#include "core/SettingsDocument.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

const char kSettingsKey[] = "Software\\Corvessa\\Quillmark";

void ResetWidths()
{
    std::copy(std::begin(kDefaultLinkColumnWidths), std::end(kDefaultLinkColumnWidths), g_appData.linkme_column_width);
    std::copy(std::begin(kDefaultSiteColumnWidths), std::end(kDefaultSiteColumnWidths), g_appData.m_column_width);
}

void ReadWidths(const PROPLIST* doc, const char* name, int32_t* widths, const int32_t* defaults)
{
    unsigned char bytes[kColumnWidthCount * 4];
    // Pre-filled with the current widths, so any bytes the read does not write keep their present
    // values.
    std::memcpy(bytes, widths, sizeof bytes);
    // Only a successful read (result 0) replaces the widths; a missing or unreadable value leaves
    // them as they were before settling.
    if (PropListGetValue(name, bytes, sizeof bytes, doc) == 0)
        std::memcpy(widths, bytes, sizeof bytes);
    SettleStoredColumnWidths(widths, defaults, kColumnWidthCount);
}

}  // namespace

int BuildDefaultSettings(unsigned char** outBuffer, int* outLength)
{
    *outBuffer = nullptr;
    *outLength = 0;
    ResetWidths();
    PROPLIST* doc = nullptr;
    if (PropListCreate(&doc) != 0)
        return -1;
    // Text and int items take the value before the name, as in SaveSettings; the default holds an
    // empty user file name and database_type 0.
    const bool built = PropListAddText(doc, "", "qmkuserfile", 0) == 0 && PropListAddInt(doc, 0, "database_type", 0) == 0;
    const int result = built ? PropListSerialize(doc, outBuffer, outLength) : -1;
    // The document is freed whether or not serialization succeeded; only the serialized buffer
    // goes back to the caller.
    PropListFree(doc);
    if (result != 0)
        return -1;
    // Enciphered in place: the buffer and its length stay the same, and the caller releases it
    // with PropBufferFree.
    EncipherSettingsBytes(*outBuffer, static_cast<size_t>(*outLength));
    return 0;
}

int LoadSettings(bool create)
{
    InitStateTexts();
    const SettingsDefaults defaults = [](std::vector<unsigned char>& out) {
        unsigned char* buffer = nullptr;
        int length = 0;
        if (BuildDefaultSettings(&buffer, &length) != 0)
            return false;
        // The bytes are copied into the vector before the buffer is released, so the vector owns
        // its own copy.
        out.assign(buffer, buffer + length);
        PropBufferFree(buffer);
        return true;
    };
    PROPLIST* doc = nullptr;
    // A nonzero code is passed through unchanged, and no document was obtained, so there is
    // nothing to free.
    if (const int result = LoadSettingsDocument(kSettingsKey, create, defaults, &doc); result != 0)
        return result;
    ReadSettingsText(doc, "qmkuserfile", g_appData.m_szUserFile, sizeof g_appData.m_szUserFile);
    ReadWidths(doc, "linkme_column_width", g_appData.linkme_column_width, kDefaultLinkColumnWidths);
    ReadWidths(doc, "m_column_width", g_appData.m_column_width, kDefaultSiteColumnWidths);
    PropListFree(doc);
    return 0;
}

int SaveSettings()
{
    PROPLIST* doc = nullptr;
    if (PropListCreate(&doc) != 0)
        return SettingsNotStored();
    // A document missing an item is never stored: the previous value is better than a partial one.
    const bool built =
        PropListAddText(doc, g_appData.m_szUserFile, "qmkuserfile", 0) == 0 &&
        PropListAddBlob(doc, g_appData.linkme_column_width, sizeof g_appData.linkme_column_width, "linkme_column_width", 0) == 0 &&
        PropListAddBlob(doc, g_appData.m_column_width, sizeof g_appData.m_column_width, "m_column_width", 0) == 0;
    if (!built) {
        PropListFree(doc);
        return SettingsNotStored();
    }
    std::vector<unsigned char> bytes;
    if (!EncipherSettingsDocument(doc, bytes))
        return SettingsNotStored();
    return StoreSettingsDocument(kSettingsKey, bytes);
}
