/*
 * Wraps OpenSSL's EVP calls. sha256 hashes in a single EVP_Digest call. checkSignature builds an
 * Ed25519 key from the stored raw bytes on each call and verifies the whole message.
 * builtInVerifier passes the build's hex key through parseUpdateKeyHex and falls back to an empty
 * key, which makes every check fail.
 */
#include "OpenSslVerifier.h"

#include "UpdateBuild.h"

#include <openssl/evp.h>

#include <memory>

namespace calvane {

namespace {

// Sizes of a raw Ed25519 public key and signature.
constexpr std::size_t kKeyBytes = 32;
constexpr std::size_t kSignatureBytes = 64;

// Deleters let unique_ptr free the OpenSSL objects on every early return.
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

} // namespace

OpenSslVerifier::OpenSslVerifier(std::vector<std::uint8_t> publicKey)
    : m_publicKey(std::move(publicKey)) {}

Sha256Digest OpenSslVerifier::sha256(std::span<const std::uint8_t> bytes) const {
    Sha256Digest digest{};
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr);
    return digest;
}

Status OpenSslVerifier::checkSignature(std::span<const std::uint8_t> message,
                                       std::span<const std::uint8_t> signature) const {
    // The empty key that builtInVerifier falls back to stops here, so a build without a key
    // refuses every update before any OpenSSL call.
    if (m_publicKey.size() != kKeyBytes)
        return Status::failure("this build trusts no update key");
    if (signature.size() != kSignatureBytes)
        return Status::failure(std::string(kUpdateSignatureName) +
                               " is not an Ed25519 signature (" + std::to_string(signature.size()) +
                               " bytes, not 64)");
    std::unique_ptr<EVP_PKEY, KeyFree> key(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, m_publicKey.data(), m_publicKey.size()));
    std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    // No digest type is given, because Ed25519 does its own hashing inside the signature scheme.
    if (!key || !context ||
        EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return Status::failure("the update key of this build cannot be used");
    // Ed25519 signs the message itself, in one call.
    if (EVP_DigestVerify(context.get(), signature.data(), signature.size(), message.data(),
                         message.size()) != 1)
        return Status::failure("the signature of " + std::string(kUpdateControlName) +
                               " does not match the publisher's key");
    return Status::success();
}

// Only spaces, newlines and tabs at the two ends are trimmed; blanks between the digits reach
// parseHexBytes as they are. Any result that is not exactly 32 bytes becomes nullopt.
std::optional<std::vector<std::uint8_t>> parseUpdateKeyHex(std::string_view hex) {
    while (!hex.empty() && (hex.front() == ' ' || hex.front() == '\n' || hex.front() == '\t'))
        hex.remove_prefix(1);
    while (!hex.empty() && (hex.back() == ' ' || hex.back() == '\n' || hex.back() == '\t'))
        hex.remove_suffix(1);
    auto key = parseHexBytes(hex);
    if (!key || key->size() != kKeyBytes)
        return std::nullopt;
    return key;
}

OpenSslVerifier builtInVerifier() {
    return OpenSslVerifier(
        parseUpdateKeyHex(builtInUpdateKeyHex()).value_or(std::vector<std::uint8_t>{}));
}

} // namespace calvane
