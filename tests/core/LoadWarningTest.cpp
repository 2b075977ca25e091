// The warning a load gives when the values of an image may not be the file's own, and the
// first line it puts on reports.

#include "support/SyntheticBin.h"

#include "analysis/ReportWarning.h"
#include "image/LoadWarning.h"

#include <gtest/gtest.h>

namespace calvane {
namespace {

// A four-bank file whose bank 9 starts 0x6000 bytes too late: its last 0x6000 bytes lie past
// the file's end.
Bytes fourBanksWithBank9CutShort() {
    Bytes file = test::makeFile(0x38000);
    test::putBytes(file, 0x00000 + test::kBank8SigOffset, test::kBank8FourSig);
    test::putBytes(file, 0x0E000, test::kBank1Sig);
    test::putBytes(file, 0x1C000, test::kBank0Sig);
    test::putBytes(file, 0x30000, test::kBank9Sig);
    return file;
}

// Four banks by the head words (FF FA 27 FE) and length, but no bank signature.
Bytes unrecognisedFourBanks() {
    Bytes file = test::makeFile(0x38000);
    test::putBytes(file, 0, {0xFF, 0xFA, 0x27, 0xFE});
    return file;
}

TEST(LoadWarning, SaysWhenValuesComeFromPaddingOrTheBanksAreShownAsRead) {
    struct Case {
        const char* what;
        Bytes file;
        std::string warning;
    };
    const Case cases[] = {
        {"0 bytes", {}, "the file holds 0 bytes: every value shown comes from padding"},
        {"1 byte",
         {0xFF},
         "the file holds 1 byte: values from image offset 0001 to DFFF come "
         "from padding"},
        {"10 bytes", test::makeFile(10),
         "the file holds 10 bytes: values from image offset 000A to DFFF come from padding"},
        {"a 56 KB bank less one byte", test::makeFile(0xDFFF),
         "the file holds 57343 bytes: values from image offset DFFF to DFFF come from padding"},
        {"a bank cut short", fourBanksWithBank9CutShort(),
         "the file holds 229376 bytes: values from image offset 32000 to 37FFF come from "
         "padding"},
        {"unrecognised banks", unrecognisedFourBanks(),
         "banks not recognised: the file is shown as read"},
        {"a whole 56 KB bank", test::makeFile(0xE000), ""},
        {"a 64 KB chip image", test::makeFile(0x10000), ""},
        {"four banks in slot order", test::fourBankSlotFile(), ""},
        {"two banks in slot order", test::twoBankSlotFile(), ""},
    };
    for (const Case& c : cases) {
        const BinImage image = BinImage::fromFileBytes(c.file, "car.bin", kByteOrderFord);
        EXPECT_EQ(loadWarning(image), c.warning) << c.what;
    }
}

TEST(LoadWarning, IsTheFirstLineOfAReportOnTheImageAndLeavesOthersAlone) {
    const analysis::Report report{"gear.txt", "line one\nline two\n", true};
    const BinImage empty = BinImage::fromFileBytes({}, "empty.bin", kByteOrderFord);
    const analysis::Report warned = analysis::withLoadWarning(report, empty);
    EXPECT_EQ(warned.text, "the file holds 0 bytes: every value shown comes from padding\n"
                           "line one\nline two\n");
    EXPECT_EQ(warned.file, report.file);
    EXPECT_EQ(warned.openViewer, report.openViewer);

    const Bytes bank = test::makeFile(0xE000);
    const BinImage whole = BinImage::fromFileBytes(bank, "car.bin", kByteOrderFord);
    EXPECT_EQ(analysis::withLoadWarning(report, whole).text, report.text);
}

} // namespace
} // namespace calvane
