#pragma once

#include <cstdint>

// RC4 over project files and the settings value.
struct RC4STATE {
    uint8_t s[256];
    uint8_t i;
    uint8_t j;
};

void RC4SetKey(const unsigned char* key, int keyLength, RC4STATE* state);
// Enciphers or deciphers in place, continuing the stream from the state's stored indices.
void RC4Crypt(unsigned char* buffer, int length, RC4STATE* state);

// The build's key text (22 characters); only its first 8 bytes key the cipher.
const char* CipherKeyText();
// A fresh key schedule with the first 8 bytes of the key text.
void RC4SetSuiteKey(RC4STATE* state);
