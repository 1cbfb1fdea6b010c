#pragma once

#include "updater/HttpRequest.h"

#include <array>
#include <string>

// Where the update comes from and what it is checked against.
struct UPDATERCONFIG {
    // The update server's base address: the version file is it + "/update.txt", the package
    // it + "/update/halvyn.cab" and the package's signature it + "/update/halvyn.cab.sig".
    std::string serverBase;
    // The folder of the installed programs; empty means the folder of the running updater.
    std::string programFolder;
    // Where the run's private temporary folder is made; empty means $TMPDIR or /tmp.
    std::string tempRoot;
    // The Ed25519 key the package's signature is checked with.
    std::array<unsigned char, 32> publicKey{};
    CHttpRequest::Timeouts timeouts;
};

// The settings key of Tideturn's own settings, and the value holding the update server's address.
extern const char* const kUpdaterSettingsKey;    // "Software\\Halvyn\\Tideturn"
extern const char* const kUpdateServerValue;     // "updateserver"
extern const char* const kDefaultUpdateServer;   // used when the value is missing or empty

// The build's public key (the SUITE_UPDATE_PUBLIC_KEY setting).
std::array<unsigned char, 32> BuiltInUpdateKey();
// Parses 64 hex digits; false otherwise.
bool ParseUpdateKey(const std::string& hex, std::array<unsigned char, 32>& key);

// The configuration a run uses: the server address from the settings store (trimmed, without a
// trailing slash), the build's key and the default time-outs and folders.
UPDATERCONFIG LoadUpdaterConfig();
