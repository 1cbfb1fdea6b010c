// Fuzzes both programs' settings readers through the settings store, in a configuration folder of the
// fuzzer's own. The input is a plain settings document, enciphered first as the store holds it; the
// first byte says whether its stated length is its own or one byte more or less.
//
// A reader ends with 0 or a negative code, never otherwise; after 0 the last project's path ends inside
// its field as valid UTF-8.

#include "core/MessageBox.h"
#include "core/Rc4.h"
#include "core/TextUtil.h"
#include "quillmark/core/AppData.h"
#include "quillmark/core/Settings.h"
#include "ferncliff/core/PadData.h"
#include "ferncliff/core/PadSettings.h"
#include "platform/SettingsStore.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

template <size_t N>
void CheckText(const char (&text)[N])
{
    const void* end = std::memchr(text, 0, N);
    Check(end != nullptr);
    Check(IsValidUtf8(std::string_view(text, static_cast<const char*>(end) - text)));
}

// Stores the value pair of a key, in a fresh folder.
void Store(const char* keyPath, const std::vector<unsigned char>& value, uint32_t statedSize)
{
    std::filesystem::remove_all(CSettingsKey::FolderOf(keyPath));
    const std::optional<CSettingsKey> key = CSettingsKey::Open(keyPath, true);
    Check(key.has_value());
    Check(key->WriteBinary("sysdata", value.data(), value.size()));
    Check(key->WriteNumber("sysdatasize", statedSize));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        SetMessageSink([](const std::string&, const std::string&) {});
        static char folder[] = "/tmp/suite-fuzz-settings.XXXXXX";
        Check(mkdtemp(folder) != nullptr);
        setenv("XDG_CONFIG_HOME", folder, 1);
        std::atexit([] { std::filesystem::remove_all(folder); });
        return true;
    }();
    (void)ready;
    if (size < 1 || size > (1u << 20))
        return 0;

    std::vector<unsigned char> value(data + 1, data + size);
    RC4STATE state;
    RC4SetSuiteKey(&state);
    RC4Crypt(value.data(), static_cast<int>(value.size()), &state);
    const uint32_t stated = static_cast<uint32_t>(value.size()) + (data[0] % 3) - 1;

    Store("Software\\Corvessa\\Quillmark", value, stated);
    const int quillmark = LoadSettings(false);
    Check(quillmark <= 0);
    if (quillmark == 0)
        CheckText(g_appData.m_szUserFile);

    Store(kPadSettingsKey, value, stated);
    static CPadData pad;
    const int ferncliff = LoadPadSettings(pad, false);
    Check(ferncliff <= 0);
    if (ferncliff == 0)
        CheckText(pad.m_szUserFile);
    return 0;
}
