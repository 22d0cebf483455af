/*
 * Checks a detached Ed25519 signature over data held in memory, with key and signature given as
 * Base64. Every failure on the way gives false.
 */
#include "platform/updates/update_signature.hpp"

#include <sodium.h>

#include <array>

namespace quendra {

namespace {

template <std::size_t size>
bool decodeExactly(std::string_view base64, std::array<unsigned char, size>& out) {
    std::size_t decoded = 0;
    // Text that is too long, or has a stray character, makes libsodium fail; the size test catches
    // text that is too short, such as 31 bytes for a 32-byte key.
    return sodium_base642bin(out.data(), out.size(), base64.data(), base64.size(), nullptr,
                             &decoded, nullptr, sodium_base64_VARIANT_ORIGINAL) == 0 &&
           decoded == size;
}

}  // namespace

bool UpdateSignature::verify(std::string_view data, std::string_view signatureBase64,
                             std::string_view publicKeyBase64) {
    // Returns 1 when already initialised, so only a negative value is a failure.
    if (sodium_init() < 0) return false;
    std::array<unsigned char, crypto_sign_BYTES> signature{};
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> key{};
    if (!decodeExactly(signatureBase64, signature) || !decodeExactly(publicKeyBase64, key)) {
        return false;
    }
    return crypto_sign_verify_detached(signature.data(),
                                       reinterpret_cast<const unsigned char*>(data.data()),
                                       data.size(), key.data()) == 0;
}

}  // namespace quendra
