#include "core/SettingsDocument.h"

#include "core/MessageBox.h"
#include "core/Rc4.h"
#include "core/TextUtil.h"
#include "platform/SettingsStore.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

// The settings document is a container document: it can never be larger than the format allows.
constexpr size_t kSettingsValueLimit = static_cast<size_t>(kPropMaxDocumentBytes);

// Deciphers in place and parses; false when the bytes are no document.
bool DecipherAndParse(std::vector<unsigned char>& bytes, PROPLIST** doc)
{
    EncipherSettingsBytes(bytes.data(), bytes.size());
    if (PropListParse(bytes.data(), static_cast<int>(bytes.size()), doc) == 0)
        return true;
    *doc = nullptr;
    return false;
}

}  // namespace

void EncipherSettingsBytes(unsigned char* bytes, size_t length)
{
    RC4STATE state;
    RC4SetSuiteKey(&state);
    RC4Crypt(bytes, static_cast<int>(length), &state);
}

int LoadSettingsDocument(const std::string& keyPath, bool create, const SettingsDefaults& defaults, PROPLIST** doc)
{
    *doc = nullptr;
    std::optional<CSettingsKey> key = CSettingsKey::Open(keyPath, false);
    if (!key)
        key = CSettingsKey::OpenForReading(keyPath);
    if (!key && create)
        key = CSettingsKey::Open(keyPath, true);
    if (!key) {
        ShowMessage("Read reg error,maybe you have not enough rights!");
        return -1;
    }

    uint32_t size = 0;
    if (!key->ReadNumber("sysdatasize", size))
        size = 0;
    std::vector<unsigned char> stored;
    // A value longer than its stated length is not read at all (a huge or sparse file costs nothing).
    if (size > 0 && key->ReadBinary("sysdata", stored, std::min<size_t>(size, kSettingsValueLimit)) &&
        DecipherAndParse(stored, doc))
        return 0;

    // Whatever stands under the value's name and cannot be used is kept for the user, not overwritten:
    // the program starts with new settings instead of not at all.
    std::string keptAs;
    if (key->HasValue("sysdata")) {
        keptAs = key->MoveValueAside("sysdata");
        if (keptAs.empty())
            return -5;
    }
    if (!defaults(stored) || !key->WriteBinary("sysdata", stored.data(), stored.size()))
        return -5;
    if (!key->WriteNumber("sysdatasize", static_cast<uint32_t>(stored.size())))
        return -6;
    if (!keptAs.empty())
        ShowMessage("The settings could not be read. They were kept as " + keptAs + ", and new settings were made.");
    return DecipherAndParse(stored, doc) ? 0 : -7;
}

bool EncipherSettingsDocument(PROPLIST* doc, std::vector<unsigned char>& enciphered)
{
    unsigned char* buffer = nullptr;
    int length = 0;
    const int result = PropListSerialize(doc, &buffer, &length);
    PropListFree(doc);
    if (result != 0)
        return false;
    EncipherSettingsBytes(buffer, static_cast<size_t>(length));
    enciphered.assign(buffer, buffer + length);
    PropBufferFree(buffer);
    return true;
}

int SettingsNotStored()
{
    ShowMessage("Write reg error,maybe you have not enough rights!");
    return -1;
}

int StoreSettingsDocument(const std::string& keyPath, const std::vector<unsigned char>& enciphered)
{
    std::optional<CSettingsKey> key = CSettingsKey::Open(keyPath, false);
    if (!key)
        key = CSettingsKey::Open(keyPath, true);
    if (!key)
        return SettingsNotStored();
    std::vector<unsigned char> previous;
    const bool hadPrevious = key->ReadBinary("sysdata", previous, kSettingsValueLimit);
    if (!key->WriteBinary("sysdata", enciphered.data(), enciphered.size()))
        return SettingsNotStored();
    if (!key->WriteNumber("sysdatasize", static_cast<uint32_t>(enciphered.size()))) {
        if (hadPrevious)
            key->WriteBinary("sysdata", previous.data(), previous.size());
        return SettingsNotStored();
    }
    return 0;
}

void ReadSettingsText(const PROPLIST* doc, const char* name, char* field, size_t width)
{
    // Read with room to spare and decoded before the cut, so that the cut never splits a character.
    std::vector<char> text(4096, '\0');
    if (PropListGetValue(name, text.data(), static_cast<int>(text.size()), doc) != 0)
        return;
    text.back() = '\0';
    const size_t n = strnlen(text.data(), text.size());
    CopyField(field, width, StoredTextToUtf8(std::string_view(text.data(), n), n + 1 >= text.size()));
}
