/*
 * Checks the digests against published values and AES-GCM by a round trip. The digest tests
 * compare hexadecimal text, while the cipher test seals one text and then varies what is passed to
 * decryption.
 */
#include "shared/crypto/Digests.h"

#include <gtest/gtest.h>

#include <string>

#include "shared/crypto/Aes.h"

namespace qzr::shared {
namespace {

// Writes the high half of each byte first, so 0xba becomes "ba", in the lower case the expected
// values use.
template <std::size_t N>
std::string Hex(const std::array<std::uint8_t, N>& bytes) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string text;
    for (std::uint8_t b : bytes) {
        text += Digits[b >> 4];
        text += Digits[b & 15];
    }
    return text;
}

// Fixed expected values catch a wrong algorithm or byte order, which comparing the code with
// itself would not.
TEST(Digests, MatchTheStandardTestVectors) {
    EXPECT_EQ(Hex(Sha256::Of(std::string_view(""))),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Hex(Sha256::Of(std::string_view("abc"))),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Hex(Md5("")), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Hex(Md5("abc")), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Digests, Sha256FedInPiecesEqualsTheDigestOfTheWhole) {
    // At 56 bytes, the text plus SHA-256's marker byte and 8-byte length needs 65 bytes, one more
    // than a block, so padding spills into a second block.
    const std::string text = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    Sha256 pieces;
    // The split at 5 uses both Update overloads on one object, 5 bytes through the first and 51
    // through the second.
    pieces.Update(std::string_view(text).substr(0, 5));
    pieces.Update(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()) + 5,
                                                text.size() - 5));
    EXPECT_EQ(Hex(pieces.Final()), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

TEST(Aes, GcmOpensWhatItSealedAndNothingChanged) {
    const std::array<std::uint8_t, 32> key{1, 2, 3};
    const std::array<std::uint8_t, 12> nonce{9};
    const std::string plain = "user:password";
    // GcmEncrypt does not size its output; the buffer must already be as long as the plain text.
    std::vector<std::uint8_t> cipher(plain.size());
    const auto tag = Aes::GcmEncrypt(key, nonce, "purpose", plain, cipher);
    EXPECT_EQ(Aes::GcmDecrypt(key, nonce, "purpose", cipher, tag), plain);

    auto changed = cipher;
    changed[0] ^= 1;
    auto otherKey = key;
    otherKey[31] = 7;
    auto otherTag = tag;
    otherTag[0] ^= 1;
    // Each call differs from the successful one in a single argument, so every refusal can be
    // traced to that argument.
    EXPECT_EQ(Aes::GcmDecrypt(key, nonce, "purpose", changed, tag), std::nullopt);
    EXPECT_EQ(Aes::GcmDecrypt(otherKey, nonce, "purpose", cipher, tag), std::nullopt);
    EXPECT_EQ(Aes::GcmDecrypt(key, nonce, "other", cipher, tag), std::nullopt);
    EXPECT_EQ(Aes::GcmDecrypt(key, nonce, "purpose", cipher, otherTag), std::nullopt);
}

}  // namespace
}  // namespace qzr::shared
