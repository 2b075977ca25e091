#pragma once

#include "UpdateControl.h"
#include "util/Status.h"

#include <cstdint>
#include <span>

namespace calvane {

// The cryptography the updater relies on, kept behind this interface so that core needs no
// cryptographic library. The implementation holds the one public key it trusts.
class UpdateVerifier {
public:
    virtual ~UpdateVerifier() = default;

    virtual Sha256Digest sha256(std::span<const std::uint8_t> bytes) const = 0;
    // Success only when signature is the publisher's signature of exactly these bytes;
    // otherwise a message that says why the control file is not trusted.
    virtual Status checkSignature(std::span<const std::uint8_t> message,
                                  std::span<const std::uint8_t> signature) const = 0;
};

} // namespace calvane
