// calvane-cli def import-xdf: the definition written, the summary printed, refusals that
// write nothing, and the A1C definition read back through tag show.

#include "../formats/support/XdfText.h"
#include "support/CliRunner.h"

#include <gtest/gtest.h>

namespace calvane {
namespace {

using namespace calvane::test;

// Folder of the real A1C files, set at build time; the A1C test skips itself when the XDF is not
// there.
const std::filesystem::path kRealData = CALVANE_REALDATA_DIR;

// Each test runs calvane-cli in a folder of its own, so files written by one case never leak into
// another.
class XdfCli : public CliFolderTest {
protected:
    // The text is written byte for byte, with no line-end translation, so the XDF parser sees
    // exactly what the test built.
    void write(const std::string& name, const std::string& text) {
        writeBytes(dir / name, {text.begin(), text.end()});
    }
};

// Three constants go in but only two are counted: "Far Away" is skipped and "ECT Offset" still
// counts while being written as a raw row named ect_offset_raw, because its equation is kept as
// raw text. The skip message traces 0x12000 - 0x2000 = 0x10000, which lies past the end of a
// 0xE000-byte bin. "-o small" comes back as small.DEF.
TEST_F(XdfCli, ImportWritesTheDefinitionAndPrintsWhatWasImportedRawAndSkipped) {
    write("small.xdf",
          xdfDocument(
              constant({.title = "Rev Limiter",
                        .address = "0x8868",
                        .bits = 16,
                        .equation = "X / 4",
                        .units = "RPM"},
                       "0x1") +
              constant({.title = "ECT Offset", .equation = "X*1.8+32"}, "0x2") +
              constant({.title = "Far Away", .address = "0x12000"}, "0x3") +
              function("RPM Normalizer", {.address = "0x3100"}, {.address = "0x3102"}, "0x460D") +
              table({.title = "Spark", .xLink = "0x460D"}, "0x4")));
    const CliRun run =
        cli({"def", "import-xdf", "small.xdf", "-o", "small", "--report", "small.txt"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "imported 2 constants, 1 function, 1 table; 1 row raw; 1 skipped\n"
                       "raw: ect_offset_raw: equation X*1.8+32\n"
                       "skipped constant \"Far Away\": address 0x12000 (file offset 0x10000) lies "
                       "outside the 0xE000-byte bin\n"
                       "small.DEF\n");
    // def show prints tab-separated rows. Rev Limiter's 0x8868 appears as 6868, 0x2000 lower, like
    // Far Away's offset. Spark's x axis follows its link 0x460D to the RPM Normalizer, whose
    // address 0x3100 appears as 1100 with its RPM unit.
    const CliRun shown = cli({"def", "show", "small.DEF"});
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_NE(shown.out.find("rev_limiter\t6868\t2\t0\t0\t2\t0\t1\t1\t\tRPM\t"), std::string::npos)
        << shown.out;
    EXPECT_NE(shown.out.find("spark\t2000\t1\t0\t0\t0\t0\t2\t3\tLOAD\tdeg\t1100\tRPM\t\t\tTable"),
              std::string::npos)
        << shown.out;
    const std::string report = slurp(dir / "small.txt");
    EXPECT_NE(report.find("note: Spark: the y axis labels (embedinfo type 1) are not imported"),
              std::string::npos)
        << report;
}

// Idle RPM is 16 bits and Idle RPM Low has no width, so they share only the single byte at 0x3000
// - 0x2000 = 1000. The summary reports the overlap without refusing it.
TEST_F(XdfCli, TheSummaryListsOverlapsAndTheReportAxesLeftUnlabelled) {
    write("overlap.xdf",
          xdfDocument(constant({.title = "Idle RPM", .address = "0x3000", .bits = 16}, "0x1") +
                      constant({.title = "Idle RPM Low", .address = "0x3000"}, "0x2") +
                      table({.title = "Spark", .address = "0x4000", .xLink = "0x1"}, "0x3")));
    const CliRun run =
        cli({"def", "import-xdf", "overlap.xdf", "-o", "overlap.DEF", "--report", "report.txt"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "imported 2 constants, 0 functions, 1 table; 0 rows raw; 0 skipped\n"
                       "overlap: idle_rpm and idle_rpm_low share image byte 1000, as the XDF "
                       "places them\n"
                       "overlap.DEF\n");
    // Spark's xLink names a constant rather than a function, so its x axis gets no label and only
    // the report says why.
    const std::string report = slurp(dir / "report.txt");
    EXPECT_NE(report.find("note: Spark: the x axis links to constant \"Idle RPM\", not a "
                          "function; no label\n"),
              std::string::npos)
        << report;
}

// Each case must exit 1, print nothing on stdout and leave neither the DEF nor the report behind.
// The missing file checks only the "calvane-cli: " prefix, since the rest of that message is not
// pinned.
TEST_F(XdfCli, ARefusedXdfWritesNothing) {
    writeBytes(dir / "binary.xdf", {0x58, 0x44, 0x46, 0x00, 0x01});
    write("damaged.xdf", "<XDFFORMAT>\n  <XDFCONSTANT>\n</XDFFORMAT>\n");
    struct Case {
        const char* file;
        const char* message;
    };
    const Case cases[] = {
        {"binary.xdf", "calvane-cli: binary.xdf is a binary XDF file; save it as XML first"},
        {"damaged.xdf",
         "calvane-cli: damaged.xdf line 3: Opening and ending tag mismatch: XDFCONSTANT line 2 "
         "and XDFFORMAT"},
        {"missing.xdf", "calvane-cli: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const CliRun run = cli({"def", "import-xdf", c.file, "-o", "out.DEF", "--report", "r.txt"});
        EXPECT_EQ(run.status, 1);
        // rfind(message, 0) == 0 checks that stderr starts with the message and ignores whatever
        // follows it.
        EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
        EXPECT_TRUE(run.out.empty());
        EXPECT_FALSE(std::filesystem::exists(dir / "out.DEF"));
        EXPECT_FALSE(std::filesystem::exists(dir / "r.txt"));
    }
    // With no -o the command exits 2, not the 1 that the damaged file gives when -o is present.
    EXPECT_EQ(cli({"def", "import-xdf", "damaged.xdf"}).status, 2);
}

// Imports the real A1C XDF, checks its summary counts and one overlap, then reads the rev limiter
// value from the A1C bin through the new DEF.
TEST_F(XdfCli, TheA1CDefinitionShowsTheRevLimiterOfTheA1CBin) {
    if (!std::filesystem::exists(kRealData / "A1C.xdf"))
        GTEST_SKIP() << "no real data at " << kRealData;
    const CliRun run =
        cli({"def", "import-xdf", (kRealData / "A1C.xdf").string(), "-o", "A1C.DEF"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Only the first line of the summary is compared. The overlap lines that follow it are
    // searched for one at a time.
    EXPECT_EQ(run.out.rfind("imported 169 constants, 82 functions, 23 tables; 5 rows raw; 0 "
                            "skipped\n",
                            0),
              0u)
        << run.out;
    EXPECT_NE(run.out.find("overlap: spark_fn2225_bdl_retard_octane_bar_fn1150_fn1122 and "
                           "isc_idcofs_global_iscdc_offset_2 share image bytes 903A-903B, as the "
                           "XDF places them\n"),
              std::string::npos)
        << run.out;
    const CliRun shown =
        cli({"tag", "show", (kRealData / "A1C.bin").string(), "A1C.DEF", "fuel_nlmt_rev_limiter"});
    ASSERT_EQ(shown.status, 0) << shown.err;
    // Only the first five characters are compared, so anything tag show prints after the value is
    // ignored.
    EXPECT_EQ(shown.out.substr(0, 5), "5500\n");
}

} // namespace
} // namespace calvane
