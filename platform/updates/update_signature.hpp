#pragma once

#include <string_view>

namespace quendra {

// Ed25519 detached signatures of downloaded bundles (libsodium).
struct UpdateSignature {
    UpdateSignature() = delete;

    // True only when both Base64 texts decode to a key and signature of the right sizes
    // and the signature is the key's over exactly `data`.
    static bool verify(std::string_view data, std::string_view signatureBase64,
                       std::string_view publicKeyBase64);
};

}  // namespace quendra
