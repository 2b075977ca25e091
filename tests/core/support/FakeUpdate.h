#pragma once

// The updater's services without a network or a cryptographic library: a verifier whose
// digest and signature are plain checksums (enough to tell any two test files apart), and a
// server that is a map of file names to bytes.

#include "update/UpdateControl.h"
#include "update/UpdateTransfer.h"
#include "update/UpdateVerifier.h"

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace calvane::test {

class FakeVerifier : public UpdateVerifier {
public:
    Sha256Digest sha256(std::span<const std::uint8_t> bytes) const override {
        Sha256Digest digest{};
        // Four FNV-1a runs with different offsets fill the 32 bytes.
        for (std::size_t lane = 0; lane < 4; ++lane) {
            std::uint64_t hash = 14695981039346656037ull + lane * 0x9E3779B97F4A7C15ull;
            for (std::uint8_t byte : bytes)
                hash = (hash ^ byte) * 1099511628211ull;
            for (std::size_t i = 0; i < 8; ++i)
                digest[lane * 8 + i] = static_cast<std::uint8_t>(hash >> (8 * i));
        }
        return digest;
    }
    Status checkSignature(std::span<const std::uint8_t> message,
                          std::span<const std::uint8_t> signature) const override {
        const Bytes expected = sign(message);
        if (!std::equal(signature.begin(), signature.end(), expected.begin(), expected.end()))
            return Status::failure("the signature does not match");
        return Status::success();
    }
    // The publisher's side: the signature checkSignature accepts.
    Bytes sign(std::span<const std::uint8_t> message) const {
        Bytes salted = {'k', 'e', 'y'};
        salted.insert(salted.end(), message.begin(), message.end());
        const Sha256Digest digest = sha256(salted);
        return Bytes(digest.begin(), digest.end());
    }
};

inline Bytes bytesOf(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

class FakeServer : public UpdateTransfer {
public:
    Fetch fetch(const std::string& name, std::uint64_t maxBytes, const FetchProgress& progress,
                std::chrono::milliseconds timeLimit) override {
        requested.push_back(name);
        limits.push_back(timeLimit);
        Fetch result;
        if (!answers) {
            result.outcome = FetchOutcome::NoAnswer;
            result.message = "no answer";
            return result;
        }
        if (const auto forced = outcomes.find(name); forced != outcomes.end()) {
            result.outcome = forced->second;
            result.message = "forced";
            return result;
        }
        const auto file = files.find(name);
        if (file == files.end()) {
            result.outcome = FetchOutcome::Missing;
            return result;
        }
        if (file->second.size() > maxBytes) {
            result.message = "too large";
            return result;
        }
        if (progress && !progress(file->second.size())) {
            result.outcome = FetchOutcome::Cancelled;
            return result;
        }
        result.outcome = FetchOutcome::Fetched;
        result.bytes = file->second;
        return result;
    }

    // Publishes files with a control file of the given version, signed.
    void publish(const std::string& version, const std::map<std::string, std::string>& content,
                 const FakeVerifier& verifier) {
        UpdateControl control;
        control.version = version;
        for (const auto& [name, text] : content) {
            files[name] = bytesOf(text);
            control.files.push_back({name, text.size(), verifier.sha256(bytesOf(text))});
        }
        files[std::string(kUpdateControlName)] = bytesOf(formatUpdateControl(control));
        files[std::string(kUpdateSignatureName)] =
            verifier.sign(files[std::string(kUpdateControlName)]);
    }

    bool answers = true;
    std::map<std::string, Bytes> files;
    // Names whose fetch ends this way whatever the files hold.
    std::map<std::string, FetchOutcome> outcomes;
    std::vector<std::string> requested;
    // The time limit each fetch was given, in order.
    std::vector<std::chrono::milliseconds> limits;
};

} // namespace calvane::test
