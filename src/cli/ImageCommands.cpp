/*
 * Implements the commands that work on a bin file directly. identify prints its strategy, and
 * layout reports where each bank search finds a bank and how normalising arranges the image. image
 * writes the loaded bin's image bytes in a chosen byte order, burn runs the MTV and MTS writers
 * for a bin and a tunes file, and swap runs exchangeFormat. Failures go through fail, and the
 * paths that were written are printed one per line.
 */
#include "CliArgs.h"
#include "CliBin.h"
#include "Commands.h"

#include "image/BankLayout.h"
#include "image/BinImage.h"
#include "image/Strategy.h"
#include "util/FileIO.h"
#include "util/Format.h"

#include <iostream>

namespace calvane::cli {

namespace {

// A negative FindBank result means the bank was not found and prints as -1; any other offset
// prints as a hex address.
std::string offsetText(long offset) {
    return offset < 0 ? "-1" : hexAddr(static_cast<std::uint32_t>(offset));
}

} // namespace

int runIdentify(const Words& words) {
    CliArgs args(words, {});
    args.expectPositional(1);
    auto file = readFileBytes(args.positional()[0]);
    if (!file)
        return fail(file.message());
    std::cout << IdentifyStrategy(*file) << '\n';
    return kExitOk;
}

int runLayout(const Words& words) {
    CliArgs args(words, {});
    args.expectPositional(1);
    auto file = readFileBytes(args.positional()[0]);
    if (!file)
        return fail(file.message());
    const std::span<const std::uint8_t> bytes(*file);
    // Banks 0, 1, 8 and 9 are all searched with the count 4; bank 8 gets a second search with 2
    // when the four-bank layout does not apply.
    const long bank0 = FindBank(bytes, 0, 4);
    const long bank1 = FindBank(bytes, 1, 4);
    const long bank9 = FindBank(bytes, 9, 4);
    const long bank8four = FindBank(bytes, 8, 4);
    // The four-bank search decides when the four-bank layout applies; otherwise the two-bank
    // search is the one the layout looks at.
    const bool fourBankLayout = bank0 >= 0 && bank1 >= 0 && bank8four >= 0 && bank9 >= 0 &&
                                bytes.size() >= kFourBankLength &&
                                bytes.size() <= kMaxLayoutFileLength;
    const long bank8 = fourBankLayout ? bank8four : FindBank(bytes, 8, 2);
    const NormalizedImage normalized = NormalizeBanks(bytes);
    // The BinImage is built with the Ford byte order only so that its warnings are printed.
    warnAboutBin(BinImage::fromFileBytes(bytes, args.positional()[0], kByteOrderFord));
    // Banks that no layout rule places stay as read, and a definition's addresses may then
    // not line up: the same answer as BinImage::banksRecognised.
    const bool recognised = normalized.rearranged;

    std::cout << "length: " << bytes.size() << '\n'
              << "banks: " << CountBanks(bytes) << '\n'
              << "wds: " << (is_wds(bytes) ? "yes" : "no") << '\n'
              << "bank0: " << offsetText(bank0) << '\n'
              << "bank1: " << offsetText(bank1) << '\n'
              << "bank8: " << offsetText(bank8) << '\n'
              << "bank9: " << offsetText(bank9) << '\n'
              << "image: " << hexAddr(normalized.imageLength) << '\n'
              << "rearranged: " << (normalized.rearranged ? "yes" : "no") << '\n'
              << "recognised: " << (recognised ? "yes" : "no") << '\n'
              << "rule: " << normalized.rule << '\n';
    return kExitOk;
}

int runImage(const Words& words) {
    CliArgs args(words, {"-o", "--byte-order"});
    args.expectPositional(1);
    const std::string out = args.requireOption("-o");
    // The Ford order is the default: --byte-order 0 picks GM, 1 picks Ford, and anything else is a
    // usage error.
    int byteOrder = kByteOrderFord;
    if (auto text = args.option("--byte-order")) {
        if (*text != "0" && *text != "1")
            throw UsageError{"--byte-order takes 0 or 1"};
        byteOrder = *text == "0" ? kByteOrderGm : kByteOrderFord;
    }
    const std::string path = args.positional()[0];
    auto image = loadBinWarned(path, byteOrder);
    if (!image)
        return fail(image.message());
    const Status written = writeFileAtomic(out, image->imageBytes());
    if (!written)
        return fail(written.message());
    return kExitOk;
}

int runBurn(const Words& words) {
    CliArgs args(words, {"--tunes"});
    args.expectPositional(1);
    const std::string tunes = args.requireOption("--tunes");
    const std::string bin = args.positional()[0];
    // The burner writers skip a missing bin silently, as a save does; here it is an error.
    if (const Status regular = checkRegularFile(bin); !regular)
        return fail(regular.message());
    // Warnings are printed when the file can be read; a read failure here is passed over, and the
    // writers run regardless.
    if (const auto file = readFileBytes(bin))
        warnAboutBin(BinImage::fromFileBytes(*file, bin, kByteOrderFord));
    // MTV is written before MTS, and the first failure stops the command. A writer that returns no
    // path prints nothing.
    for (auto writer : {&save_to_mtv, &save_to_mts}) {
        auto written = writer(bin, tunes);
        if (!written)
            return fail(written.message());
        if (*written)
            std::cout << (*written)->string() << '\n';
    }
    return kExitOk;
}

int runSwap(const Words& words) {
    CliArgs args(words, {});
    args.expectPositional(1);
    const std::string path = args.positional()[0];
    // exchangeFormat returns the path it wrote, which is printed on success.
    auto written = exchangeFormat(path);
    if (!written)
        return fail(written.message());
    std::cout << written->string() << '\n';
    return kExitOk;
}

} // namespace calvane::cli
