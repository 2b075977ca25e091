#pragma once

#include "update/UpdateVerifier.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace calvane {

// SHA-256 and Ed25519 through OpenSSL's EVP interface. The verifier trusts exactly one
// public key, given as its raw 32 bytes; without one it refuses every signature.
class OpenSslVerifier : public UpdateVerifier {
public:
    explicit OpenSslVerifier(std::vector<std::uint8_t> publicKey);

    Sha256Digest sha256(std::span<const std::uint8_t> bytes) const override;
    Status checkSignature(std::span<const std::uint8_t> message,
                          std::span<const std::uint8_t> signature) const override;

private:
    std::vector<std::uint8_t> m_publicKey;
};

// 64 hexadecimal digits as the 32 bytes of a key; nullopt for anything else. Blanks around
// the digits are ignored.
std::optional<std::vector<std::uint8_t>> parseUpdateKeyHex(std::string_view hex);

// The verifier over the key this build carries (none when the option was empty or not a
// key).
OpenSslVerifier builtInVerifier();

} // namespace calvane
