// RC4 over project files and the settings value.

#include "core/Rc4.h"

#include "core/CipherKey.h"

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
    // The permutation is worked on as whole words: byte entries cost a partial-register stall on every
    // step, and opening a project spends most of its time here.
    uint32_t s[256];
    for (int k = 0; k < 256; ++k)
        s[k] = state->s[k];
    uint32_t i = state->i;
    uint32_t j = state->j;
    for (int n = 0; n < length; ++n) {
        i = (i + 1) & 255;
        const uint32_t si = s[i];
        j = (j + si) & 255;
        const uint32_t sj = s[j];
        s[i] = sj;
        s[j] = si;
        buffer[n] ^= static_cast<uint8_t>(s[(si + sj) & 255]);
    }
    for (int k = 0; k < 256; ++k)
        state->s[k] = static_cast<uint8_t>(s[k]);
    state->i = static_cast<uint8_t>(i);
    state->j = static_cast<uint8_t>(j);
}

const char* CipherKeyText() { return SUITE_CIPHER_KEY_TEXT; }

void RC4SetSuiteKey(RC4STATE* state)
{
    RC4SetKey(reinterpret_cast<const unsigned char*>(SUITE_CIPHER_KEY_TEXT), 8, state);
}
