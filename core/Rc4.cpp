// RC4 over project files and the settings value.

#include "core/Rc4.h"

#include "CipherKey.h"

#include <cstring>
#include <utility>

static_assert(sizeof(SUITE_CIPHER_KEY_TEXT) - 1 >= 8, "the cipher key text must have at least 8 characters");

void RC4SetKey(const unsigned char* key, int keyLength, RC4STATE* state)
{
    if (!state)
        return;
    for (int k = 0; k < 256; ++k)
        state->s[k] = static_cast<uint8_t>(k);
    // An empty key leaves the identity permutation rather than dividing by a zero length.
    if (key && keyLength > 0) {
        uint8_t j = 0;
        for (int k = 0; k < 256; ++k) {
            j = static_cast<uint8_t>(j + state->s[k] + key[k % keyLength]);
            std::swap(state->s[k], state->s[j]);
        }
    }
    state->i = 0;
    state->j = 0;
}

void RC4Crypt(unsigned char* buffer, int length, RC4STATE* state)
{
    if (!buffer || length <= 0 || !state)
        return;
    uint8_t i = state->i;
    uint8_t j = state->j;
    uint8_t* s = state->s;
    for (int n = 0; n < length; ++n) {
        i = static_cast<uint8_t>(i + 1);
        j = static_cast<uint8_t>(j + s[i]);
        std::swap(s[i], s[j]);
        buffer[n] ^= s[static_cast<uint8_t>(s[i] + s[j])];
    }
    state->i = i;
    state->j = j;
}

const char* CipherKeyText() { return SUITE_CIPHER_KEY_TEXT; }

void RC4SetSuiteKey(RC4STATE* state)
{
    RC4SetKey(reinterpret_cast<const unsigned char*>(SUITE_CIPHER_KEY_TEXT), 8, state);
}
