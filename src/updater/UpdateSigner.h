#pragma once

#include "util/FileIO.h"
#include "util/Status.h"

#include <filesystem>
#include <span>

namespace calvane {

// The publisher's side of OpenSslVerifier: the Ed25519 signature of message with the private
// key in a PEM file (openssl genpkey -algorithm ed25519). A file that holds no Ed25519
// private key is refused, named.
Result<Bytes> signWithKeyFile(const std::filesystem::path& privateKeyPem,
                              std::span<const std::uint8_t> message);

} // namespace calvane
