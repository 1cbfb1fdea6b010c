/*
 * Reads the update server's address from the settings store, tidies it, and pairs it with the
 * build's public key and default settings to form a run's configuration.
 */
#include "updater/UpdaterConfig.h"

#include "updater/UpdateKey.h"
#include "core/TextUtil.h"
#include "platform/SettingsStore.h"

const char* const kUpdaterSettingsKey = "Software\\Halvyn\\Tideturn";
const char* const kUpdateServerValue = "updateserver";
const char* const kDefaultUpdateServer = "http://www.halvyn.com";

// Each pair of digits is one byte, high digit first: "a3" gives 10*16+3 = 163. key is written only
// when all 32 pairs parse, so on failure it keeps its old value.
bool ParseUpdateKey(const std::string& hex, std::array<unsigned char, 32>& key)
{
    if (hex.size() != 64)
        return false;
    std::array<unsigned char, 32> out{};
    for (size_t i = 0; i < 32; ++i) {
        int hi = HexDigitValue(hex[2 * i]);
        int lo = HexDigitValue(hex[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out[i] = static_cast<unsigned char>(hi * 16 + lo);
    }
    key = out;
    return true;
}

std::array<unsigned char, 32> BuiltInUpdateKey()
{
    std::array<unsigned char, 32> key{};
    // CMake refuses a setting that is not 64 hex digits, so this cannot fail.
    ParseUpdateKey(SUITE_UPDATE_PUBLIC_KEY_HEX, key);
    return key;
}

UPDATERCONFIG LoadUpdaterConfig()
{
    UPDATERCONFIG config;
    std::string base;
    if (auto key = CSettingsKey::OpenForReading(kUpdaterSettingsKey))
        key->ReadText(kUpdateServerValue, base);
    base = Trim(base);
    // A base ending in "//" loses both slashes, so each appended path starts with exactly one.
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    // The default is also used when the value held only spaces or slashes.
    config.serverBase = base.empty() ? std::string(kDefaultUpdateServer) : base;
    config.publicKey = BuiltInUpdateKey();
    return config;
}
