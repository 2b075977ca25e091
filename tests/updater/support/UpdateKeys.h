/*
 * Generates an Ed25519 key pair at construction and holds it in a unique_ptr freed with
 * EVP_PKEY_free, so the object cannot be copied. publicKey gives the raw 32-byte public key that a
 * verifier is built from. sign gives a 64-byte signature over a whole message. writePrivateKeyPem
 * stores the private key as a PEM file.
 */
#pragma once

// A publisher's Ed25519 key pair made afresh for each test run, and what a publisher does
// with it: sign the control file.

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace calvane::test {

class TestSigningKey {
public:
    // Throws rather than leave an object without a key, since every member uses m_key.
    TestSigningKey() : m_key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), EVP_PKEY_free) {
        if (!m_key)
            throw std::runtime_error("OpenSSL could not make an Ed25519 key");
    }

    std::vector<std::uint8_t> publicKey() const {
        std::vector<std::uint8_t> raw(32);
        std::size_t length = raw.size();
        EVP_PKEY_get_raw_public_key(m_key.get(), raw.data(), &length);
        return raw;
    }

    std::vector<std::uint8_t> sign(const std::string& message) const {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                        EVP_MD_CTX_free);
        std::vector<std::uint8_t> signature(64);
        std::size_t length = signature.size();
        // Ed25519 signs the whole message in one call, so the digest argument is null and the
        // one-shot EVP_DigestSign is used instead of update steps.
        if (EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, m_key.get()) != 1 ||
            EVP_DigestSign(context.get(), signature.data(), &length,
                           reinterpret_cast<const unsigned char*>(message.data()),
                           message.size()) != 1)
            throw std::runtime_error("OpenSSL could not sign");
        return signature;
    }

    // The private key as a publisher keeps it: PEM, as openssl genpkey writes it.
    void writePrivateKeyPem(const std::string& path) const {
        std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "wb"),
                                                                std::fclose);
        // The null cipher arguments write the key unencrypted.
        if (!file || PEM_write_PrivateKey(file.get(), m_key.get(), nullptr, nullptr, 0, nullptr,
                                          nullptr) != 1)
            throw std::runtime_error("OpenSSL could not write the key to " + path);
    }

    TestSigningKey(const TestSigningKey&) = delete;
    TestSigningKey& operator=(const TestSigningKey&) = delete;

private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> m_key;
};

} // namespace calvane::test
