/*
 * Stores the path of the user file as an enciphered one-text container document under
 * kPadSettingsKey. BuildSettingsDocument adds the text, and EncipherSettingsDocument turns the
 * document into bytes. Loading reads "userfile" through ReadSettingsText, bounded by the size of
 * m_szUserFile. Saving hands the bytes to StoreSettingsDocument.
 */
#include "ferncliff/core/PadSettings.h"

#include "ferncliff/core/PadData.h"
#include "core/PropList.h"
#include "core/SettingsDocument.h"

#include <vector>

const char kPadSettingsKey[] = "Software\\Halvyn\\Halvyn";

namespace {

// The serialised, enciphered document holding the one path; false when it cannot be built.
bool BuildSettingsDocument(const char* userFile, std::vector<unsigned char>& out)
{
    PROPLIST* doc = nullptr;
    if (PropListCreate(&doc) != 0)
        return false;
    // On a failed add the document is freed here; on success it goes on to
    // EncipherSettingsDocument without being freed in this function.
    if (PropListAddText(doc, userFile, "userfile", 0) != 0) {
        PropListFree(doc);
        return false;
    }
    return EncipherSettingsDocument(doc, out);
}

}  // namespace

int LoadPadSettings(CPadData& data, bool create)
{
    // The default document holds an empty path.
    const SettingsDefaults defaults = [](std::vector<unsigned char>& out) { return BuildSettingsDocument("", out); };
    PROPLIST* doc = nullptr;
    if (const int result = LoadSettingsDocument(kPadSettingsKey, create, defaults, &doc); result != 0)
        return result;
    ReadSettingsText(doc, "userfile", data.m_szUserFile, sizeof data.m_szUserFile);
    PropListFree(doc);
    return 0;
}

int SavePadSettings(const CPadData& data)
{
    std::vector<unsigned char> bytes;
    // A document that cannot be built is reported through SettingsNotStored, whose result is
    // returned.
    if (!BuildSettingsDocument(data.m_szUserFile, bytes))
        return SettingsNotStored();
    return StoreSettingsDocument(kPadSettingsKey, bytes);
}
