/*
 * Tests the RC4 routines. RC4SetKey (or RC4SetSuiteKey) fills an RC4STATE with a schedule, and
 * RC4Crypt changes a buffer in place while advancing that same state, so later calls carry on the
 * stream. The tests compare output with fixed hex ciphertexts and check that a buffer crypted in
 * pieces matches one crypted whole. They also check that two freshly scheduled passes restore the
 * input, that a zero or negative length changes nothing, and how the suite key relates to
 * CipherKeyText.
 */
#include "core/Rc4.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Uppercase, high nibble first, two characters a byte: 0x5A gives "5A".
std::string Hex(const unsigned char* p, size_t n)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (size_t k = 0; k < n; ++k) {
        out += digits[p[k] >> 4];
        out += digits[p[k] & 15];
    }
    return out;
}

// Schedules a fresh state from the key's bytes without a terminator, then crypts a copy of the
// text so the input stays as it was.
std::vector<unsigned char> Crypt(const std::string& key, const std::string& text)
{
    RC4STATE state;
    RC4SetKey(reinterpret_cast<const unsigned char*>(key.data()), static_cast<int>(key.size()), &state);
    std::vector<unsigned char> buf(text.begin(), text.end());
    RC4Crypt(buf.data(), static_cast<int>(buf.size()), &state);
    return buf;
}

}  // namespace

TEST(Rc4, KnownVectors)
{
    struct Case {
        const char* key;
        const char* plain;
        const char* cipher;
    };
    const Case cases[] = {
        {"Key", "Plaintext", "BBF316E8D940AF0AD3"},
        {"Wiki", "pedia", "1021BF0420"},
        {"Secret", "Attack at dawn", "459448701A190F4FA514250A38D4"},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> out = Crypt(c.key, c.plain);
        EXPECT_EQ(Hex(out.data(), out.size()), c.cipher) << c.key;
    }
}

TEST(Rc4, ConsecutiveCallsContinueOneStream)
{
    std::string text(1000, '\0');
    for (size_t k = 0; k < text.size(); ++k)
        text[k] = static_cast<char>(k * 7);
    std::vector<unsigned char> whole = Crypt("streamkey", text);

    RC4STATE state;
    RC4SetKey(reinterpret_cast<const unsigned char*>("streamkey"), 9, &state);
    std::vector<unsigned char> pieces(text.begin(), text.end());
    // Each pair of neighbours is one call, giving pieces of 1, 254, 1, 1, 443 and 300 bytes, which
    // puts call boundaries just around byte 256.
    const int cuts[] = {0, 1, 255, 256, 257, 700, 1000};
    for (size_t k = 0; k + 1 < std::size(cuts); ++k)
        RC4Crypt(pieces.data() + cuts[k], cuts[k + 1] - cuts[k], &state);
    EXPECT_EQ(pieces, whole);
}

TEST(Rc4, FreshSchedulesTwiceRestoreTheBytes)
{
    std::vector<unsigned char> bytes(4096);
    for (size_t k = 0; k < bytes.size(); ++k)
        bytes[k] = static_cast<unsigned char>(k ^ (k >> 8));
    std::vector<unsigned char> work = bytes;
    RC4STATE state;
    RC4SetSuiteKey(&state);
    RC4Crypt(work.data(), static_cast<int>(work.size()), &state);
    EXPECT_NE(work, bytes);
    // Scheduling again restarts the stream. Crypting on with the old state would use later stream
    // bytes, and the input would not come back.
    RC4SetSuiteKey(&state);
    RC4Crypt(work.data(), static_cast<int>(work.size()), &state);
    EXPECT_EQ(work, bytes);
}

TEST(Rc4, EmptyOrNegativeLengthChangesNothing)
{
    RC4STATE state;
    RC4SetKey(reinterpret_cast<const unsigned char*>("Key"), 3, &state);
    // Copied whole, so that the memcmp below also covers i and j, not only the table.
    RC4STATE before = state;
    unsigned char byte = 0x5A;
    RC4Crypt(&byte, 0, &state);
    RC4Crypt(&byte, -4, &state);
    EXPECT_EQ(byte, 0x5A);
    EXPECT_EQ(std::memcmp(&before, &state, sizeof state), 0);
}

TEST(Rc4, EmptyKeyGivesTheIdentitySchedule)
{
    RC4STATE state;
    RC4SetKey(nullptr, 0, &state);
    for (int k = 0; k < 256; ++k)
        ASSERT_EQ(state.s[k], k);
    EXPECT_EQ(state.i, 0);
    EXPECT_EQ(state.j, 0);
}

TEST(Rc4, SuiteKeyUsesTheFirstEightBytesOfTheKeyText)
{
    // The key text itself is never printed: only its length and the resulting schedules are compared.
    const char* text = CipherKeyText();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::strlen(text), 22u);

    RC4STATE suite;
    RC4SetSuiteKey(&suite);
    RC4STATE eight;
    RC4SetKey(reinterpret_cast<const unsigned char*>(text), 8, &eight);
    // The suite key schedules the same as the first eight bytes of the key text, while the whole
    // text gives a different schedule.
    EXPECT_TRUE(std::memcmp(&suite, &eight, sizeof suite) == 0);
    RC4STATE whole;
    RC4SetKey(reinterpret_cast<const unsigned char*>(text), static_cast<int>(std::strlen(text)), &whole);
    EXPECT_FALSE(std::memcmp(&suite, &whole, sizeof suite) == 0);
}
