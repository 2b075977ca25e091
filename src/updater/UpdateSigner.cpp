/*
 * Reads a PEM private key, refuses anything that is not Ed25519, and signs the whole message in
 * one EVP_DigestSign call. The unique_ptr deleters close the file and free the key and context on
 * every return path.
 */
#include "UpdateSigner.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <memory>

namespace calvane {

namespace {

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

Result<Bytes> signWithKeyFile(const std::filesystem::path& privateKeyPem,
                              std::span<const std::uint8_t> message) {
    std::unique_ptr<std::FILE, FileClose> file(std::fopen(privateKeyPem.c_str(), "rb"));
    if (!file)
        return Status::failure(privateKeyPem.string() + ": cannot be read");
    // No passphrase callback or argument is passed, so the key file is read with OpenSSL's
    // defaults.
    std::unique_ptr<EVP_PKEY, KeyFree> key(
        PEM_read_PrivateKey(file.get(), nullptr, nullptr, nullptr));
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
        return Status::failure(privateKeyPem.string() +
                               ": not an Ed25519 private key in PEM form (openssl genpkey "
                               "-algorithm ed25519 makes one)");
    std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    // An Ed25519 signature is 64 bytes. length goes in as the buffer size and comes back as the
    // number of bytes written, which the resize keeps.
    Bytes signature(64);
    std::size_t length = signature.size();
    // The null digest argument is required for Ed25519, which hashes internally.
    if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(context.get(), signature.data(), &length, message.data(), message.size()) !=
            1)
        return Status::failure(privateKeyPem.string() + ": OpenSSL could not sign with it");
    signature.resize(length);
    return signature;
}

} // namespace calvane
