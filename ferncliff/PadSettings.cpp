/*
 * Reads and writes the one setting, the path of the user file, as a container document that is
 * enciphered and stored under kPadSettingsKey. BuildSettingsDocument makes the bytes both for the
 * defaults that LoadSettingsDocument may write and for SavePadSettings. LoadPadSettings copies the
 * "userfile" text of the loaded document into m_szUserFile. Saving writes "sysdata" first and its
 * length "sysdatasize" after it.
 */
#include "PadSettings.h"

#include "PadData.h"
#include "core/MessageBox.h"
#include "core/PropList.h"
#include "core/Rc4.h"
#include "core/SettingsDocument.h"
#include "core/TextUtil.h"
#include "platform/SettingsStore.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

const char kPadSettingsKey[] = "Software\\Halvyn\\Halvyn";

namespace {

constexpr size_t kSettingsValueLimit = static_cast<size_t>(kPropMaxDocumentBytes);

// The state is local and keyed again on each call, so every buffer is enciphered from the start of
// the key stream.
void Encipher(unsigned char* buffer, int length)
{
    RC4STATE state;
    RC4SetSuiteKey(&state);
    RC4Crypt(buffer, length, &state);
}

// The serialised, enciphered document holding the one path; false when it cannot be built.
bool BuildSettingsDocument(const char* userFile, std::vector<unsigned char>& out)
{
    PROPLIST* doc = nullptr;
    if (PropListCreate(&doc) != 0)
        return false;
    unsigned char* buffer = nullptr;
    int length = 0;
    // A failed add gives -1 without serialising; the document is freed in both cases before the
    // result is checked.
    const int result = PropListAddText(doc, userFile, "userfile", 0) == 0 ? PropListSerialize(doc, &buffer, &length) : -1;
    PropListFree(doc);
    if (result != 0)
        return false;
    // Enciphered in place, then copied into out before the library buffer is freed.
    Encipher(buffer, length);
    out.assign(buffer, buffer + length);
    PropBufferFree(buffer);
    return true;
}

}  // namespace

int LoadPadSettings(CPadData& data, bool create)
{
    // The default document holds an empty path.
    const SettingsDefaults defaults = [](std::vector<unsigned char>& out) { return BuildSettingsDocument("", out); };
    PROPLIST* doc = nullptr;
    if (const int result = LoadSettingsDocument(kPadSettingsKey, create, defaults, &doc); result != 0)
        return result;
    // When "userfile" is missing, m_szUserFile keeps what it held.
    std::vector<char> path(4096, '\0');
    if (PropListGetValue("userfile", path.data(), static_cast<int>(path.size()), doc) == 0) {
        // Forcing the last byte to NUL keeps strnlen inside the 4096 bytes even when the value
        // filled them.
        path.back() = '\0';
        const size_t n = strnlen(path.data(), path.size());
        // The flag is true only when the text reached the buffer's end: n of 4095 gives 4096 >=
        // 4096.
        CopyField(data.m_szUserFile, StoredTextToUtf8(std::string_view(path.data(), n), n + 1 >= path.size()));
    }
    PropListFree(doc);
    return 0;
}

int SavePadSettings(const CPadData& data)
{
    std::vector<unsigned char> bytes;
    if (!BuildSettingsDocument(data.m_szUserFile, bytes))
        return -1;
    // An existing key is opened first; only when that fails is it opened with creation.
    std::optional<CSettingsKey> key = CSettingsKey::Open(kPadSettingsKey, false);
    if (!key)
        key = CSettingsKey::Open(kPadSettingsKey, true);
    if (!key) {
        ShowMessage("Write reg error,maybe you have not enough rights!");
        return -1;
    }
    // When the length cannot follow its value, the previous value goes back, so the pair stays one that
    // the next start can read.
    std::vector<unsigned char> previous;
    // The old value is read up to the document size limit, so that it can be written back below.
    const bool hadPrevious = key->ReadBinary("sysdata", previous, kSettingsValueLimit);
    bool ok = key->WriteBinary("sysdata", bytes.data(), bytes.size());
    if (ok && !key->WriteNumber("sysdatasize", static_cast<uint32_t>(bytes.size()))) {
        ok = false;
        if (hadPrevious)
            key->WriteBinary("sysdata", previous.data(), previous.size());
    }
    return ok ? 0 : -1;
}
