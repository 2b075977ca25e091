#include "CliArgs.h"
#include "CliBin.h"
#include "Commands.h"

#include "image/BinImage.h"
#include "image/Checksum.h"
#include "util/FileIO.h"
#include "util/Format.h"

#include <iostream>

namespace calvane::cli {

namespace {

// --rule eec-iv:END (END one of 9FFF, BFFF, DFFF, FFFF), eec-v or eec-v-au: the rule of a bin whose
// sum is no longer 0, so that it cannot be recognised (edited elsewhere without correction).
ChecksumRule parseRule(const std::string& text) {
    const std::string eecIv = "eec-iv:";
    if (text == "eec-v")
        return {ChecksumKind::EecV, 0};
    if (text == "eec-v-au")
        return {ChecksumKind::EecVAu, 0};
    if (text.rfind(eecIv, 0) == 0) {
        const std::string end = text.substr(eecIv.size());
        for (std::uint32_t known : {0x9FFFu, 0xBFFFu, 0xDFFFu, 0xFFFFu})
            if (end == hexAddr(known) || end == strprintf("%x", known))
                return {ChecksumKind::EecIv, known};
    }
    throw UsageError{
        "--rule takes eec-iv:9FFF, eec-iv:BFFF, eec-iv:DFFF, eec-iv:FFFF, eec-v or eec-v-au"};
}

void printStatus(const ChecksumStatus& status) {
    const bool none = status.rule.kind == ChecksumKind::None;
    std::cout << "rule: " << checksumRuleName(status.rule.kind) << '\n'
              << "range: " << (none ? "-" : status.range) << '\n'
              << "correction: " << (none ? "-" : hexAddr(status.correctionOffset)) << '\n'
              << "state: " << checksumLabel(status) << '\n';
}

} // namespace

// The bin is read as stored (Ford byte order): the sums are over its little-endian words.
int runChecksum(const Words& words) {
    bool fix = false;
    Words rest;
    for (const std::string& word : words) {
        if (word == "--fix")
            fix = true;
        else
            rest.push_back(word);
    }
    CliArgs args(rest, {"-o", "--rule"});
    args.expectPositional(1);
    const std::optional<std::string> out = args.option("-o");
    if (fix != out.has_value())
        throw UsageError{fix ? "--fix needs -o OUT" : "-o is only for --fix"};

    const std::string path = args.positional()[0];
    auto file = readFileBytes(path);
    if (!file)
        return fail(file.message());
    const BinImage image = BinImage::fromFileBytes(*file, path, kByteOrderFord);
    warnAboutBin(image);
    ChecksumStatus status = recogniseChecksum(image);
    if (const std::optional<std::string> ruleText = args.option("--rule")) {
        const ChecksumRule rule = parseRule(*ruleText);
        if (!checksumRuleFits(rule, image.imageBytes(), image.banksRecognised()))
            return fail(path + ": the bin does not hold the banks of an " +
                        checksumRuleName(rule.kind) + " checksum");
        status = checksumStatus(image.imageBytes(), rule);
    }
    if (!fix) {
        printStatus(status);
        return kExitOk;
    }

    // A bin whose rule is not known is never changed.
    if (status.rule.kind == ChecksumKind::None)
        return fail(path +
                    ": checksum not recognised, nothing written (name the rule with --rule)");
    auto fixed = fixChecksumInFile(*file, status.rule, path);
    if (!fixed)
        return fail(fixed.message());
    const Status written = writeFileAtomic(*out, *fixed);
    if (!written)
        return fail(written.message());
    printStatus(recogniseChecksum(BinImage::fromFileBytes(*fixed, *out, kByteOrderFord)));
    return kExitOk;
}

} // namespace calvane::cli
