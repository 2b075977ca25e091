// calvane-cli fit and maf: curve fitting from standard input, a bin's MAF table as the MAF
// editor shows it, conversion between ".MAF" and ".EEC", and the correction from a log.

#include "support/CliRunner.h"

#include "defs/DefFile.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace calvane::test {
namespace {

// Adds a way to feed standard input to calvane-cli. cli() from CliFolderTest is used where no
// input is needed.
class MafCli : public CliFolderTest {
protected:
    // calvane-cli WORDS… with INPUT on standard input.
    CliRun cliWithInput(const std::vector<std::string>& words, const std::string& input) {
        {
            std::ofstream in(dir / ".in", std::ios::binary);
            in << input;
        }
        // Every word is shell-quoted, so spaces and quotes in paths and arguments reach the
        // program as single arguments.
        std::string command =
            "cd " + shellQuote(dir.path().string()) + " && " + shellQuote(CALVANE_CLI);
        for (const auto& w : words)
            command += " " + shellQuote(w);
        // stdin comes from .in, and stdout and stderr go to files in the folder that are read back
        // after the run.
        command += " <.in >.out 2>.err";
        // std::system returns a wait status. WEXITSTATUS gives the exit code when the process
        // exited, and a run that did not exit normally gives -1.
        const int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(dir / ".out"), slurp(dir / ".err")};
    }
};

// Splits at '\n' only. There is no empty entry after a final newline, and a '\r' stays at the end
// of its line.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST_F(MafCli, FitPrintsTheCoefficientsThenTheFormula) {
    // A blank line and a CRLF line end are both accepted. The points (0, 1.5), (2, -1.5) and (4,
    // -2.5) lie on 1.5 - 2x + 0.25x². At 2 it gives 1.5 - 4 + 1 = -1.5, and at 4 it gives 1.5 - 8
    // + 4 = -2.5.
    const CliRun run = cliWithInput({"fit", "--degree", "2"}, "0 1.5\n\n2 -1.5\r\n4 -2.5\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto lines = linesOf(run.out);
    // Three coefficient lines, c0 to c2, then the formula.
    ASSERT_EQ(lines.size(), 4u) << run.out;
    const double expected[] = {1.5, -2.0, 0.25};
    for (int i = 0; i < 3; ++i) {
        const std::string prefix = "c" + std::to_string(i) + " = ";
        // rfind(prefix, 0) == 0 checks that the line starts with the prefix.
        ASSERT_EQ(lines[static_cast<std::size_t>(i)].rfind(prefix, 0), 0u)
            << lines[static_cast<std::size_t>(i)];
        EXPECT_NEAR(std::stod(lines[static_cast<std::size_t>(i)].substr(prefix.size())),
                    expected[i], 1e-9);
    }
    // Signs sit between terms, including a leading " + ", and every coefficient has six decimals.
    EXPECT_EQ(lines[3], " + 1.500000 - 2.000000*X + 0.250000*X^2");
}

TEST_F(MafCli, FitRefusesBadInput) {
    // A field that is not a number fails with exit 1, and the message names its line.
    const CliRun bad = cliWithInput({"fit", "--degree", "1"}, "1 2\n3 four\n");
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("line 2"), std::string::npos);

    // Degree 11 and a missing --degree are usage errors, exit 2.
    EXPECT_EQ(cliWithInput({"fit", "--degree", "11"}, "1 2\n").status, 2);
    EXPECT_EQ(cliWithInput({"fit"}, "1 2\n").status, 2);
}

// Fewer distinct x values than the degree needs leave the curve free: three points at one
// voltage for a line, and four points for degree 6, which was fitted anyway, missing them
// (F(5) came out 4235 where 546 was given).
TEST_F(MafCli, FitRefusesFewerDistinctPointsThanTheDegreeNeeds) {
    // Degree d needs d + 1 distinct x values: 2 for a line, 7 for degree 6. The number of points
    // alone is not enough.
    const struct {
        const char* degree;
        const char* input;
        const char* message;
    } cases[] = {
        {"1", "2.5 80\n2.5 85\n2.5 90\n",
         "3 points with 1 distinct x values determine no polynomial of degree 1: it needs at "
         "least 2"},
        {"6", "2 60\n3 160\n4 330\n5 546\n",
         "4 points with 4 distinct x values determine no polynomial of degree 6: it needs at "
         "least 7"},
    };
    for (const auto& c : cases) {
        const CliRun run = cliWithInput({"fit", "--degree", c.degree}, c.input);
        EXPECT_EQ(run.status, 1);
        // The whole of stderr is pinned: program name, input name, the reason, then that nothing
        // was fitted.
        EXPECT_EQ(run.err, std::string("calvane-cli: standard input: ") + c.message +
                               ": nothing was fitted\n");
        EXPECT_EQ(run.out, "");
    }
    // Seven distinct voltages among eight points are enough.
    const CliRun enough =
        cliWithInput({"fit", "--degree", "6"}, "0 1\n1 2\n1 2\n2 9\n3 28\n4 65\n5 126\n6 217\n");
    // x runs from 0 to 6 with 1 given twice. That makes 8 points and 7 distinct values, which is 6
    // + 1.
    ASSERT_EQ(enough.status, 0) << enough.err;
    EXPECT_NE(enough.out.find("c6 = "), std::string::npos);
}

// NaN, infinities and numbers the single-precision points cannot hold are refused by line,
// before anything is fitted.
TEST_F(MafCli, FitRefusesNumbersThatAreNotFinite) {
    // Each bad number is named with its line, and stdout stays empty.
    const struct {
        const char* input;
        const char* message;
    } cases[] = {
        {"1 2\nnan 5\n3 4\n", "standard input, line 2: nan is not a finite number"},
        {"1 2\n2 inf\n3 4\n", "standard input, line 2: inf is not a finite number"},
        {"1 2\n2 3\n3 -Infinity\n", "standard input, line 3: -Infinity is not a finite number"},
        {"1e400 2\n2 3\n3 4\n", "standard input, line 1: 1e400 is not a finite number"},
        {"1 2\n2 3\n3 4e39\n", "standard input, line 3: 4e39 is not a finite number"},
    };
    // 4e39 is above the largest single-precision value, about 3.4e38, though a double holds it.
    // 1e400 fits neither.
    for (const auto& c : cases) {
        const CliRun run = cliWithInput({"fit", "--degree", "1"}, c.input);
        EXPECT_EQ(run.status, 1) << c.input;
        // Only the start of stderr is checked.
        EXPECT_EQ(run.err.rfind(std::string("calvane-cli: ") + c.message, 0), 0u) << run.err;
        EXPECT_EQ(run.out, "") << c.input;
    }
}

// Stores low byte first: the low byte at `at` and the high byte at at + 1. Both must lie inside
// bin.
void putWord(std::vector<unsigned char>& bin, std::size_t at, unsigned word) {
    bin[at] = static_cast<unsigned char>(word & 0xFF);
    bin[at + 1] = static_cast<unsigned char>(word >> 8);
}

// An EEC-IV bin whose signature (0x200C, then 0x7BA0) puts its MAF table at 0x01D6, with a
// second table at 0x6DE2 that a definition can point to.
std::vector<unsigned char> mafBin() {
    // Filled with 0xFF, so only the words written below carry data.
    std::vector<unsigned char> bin(0xE000, 0xFF);
    putWord(bin, 2, 0x200C);
    putWord(bin, 4, 0x7BA0);
    // Thirty rows, each an x word then a y word, 4 bytes to a row, so the first table's last row
    // is at 0x024A. Row 0 has x 0xFFFF. Row 1 has x 0x5000 - 0x2B0 = 0x4D50 and y 0x0B40 - 0x60 =
    // 0x0AE0.
    for (std::size_t i = 0; i < 30; ++i) {
        putWord(bin, 0x01D6 + 4 * i, i == 0 ? 0xFFFF : 0x5000 - 0x2B0 * static_cast<unsigned>(i));
        putWord(bin, 0x01D8 + 4 * i, 0x0B40 - 0x60 * static_cast<unsigned>(i));
        // In the second table, row 1 has x 0x2800 - 0x158 = 0x26A8 and y 0x0C00 - 0x66 = 0x0B9A.
        putWord(bin, 0x6DE2 + 4 * i, i == 0 ? 0xFFFF : 0x2800 - 0x158 * static_cast<unsigned>(i));
        putWord(bin, 0x6DE4 + 4 * i, 0x0C00 - 0x66 * static_cast<unsigned>(i));
    }
    return bin;
}

TEST_F(MafCli, ShowPrintsTheThirtyRowsWhereTheSignaturePutsThem) {
    writeBytes(path("stock.bin"), mafBin());
    // Without --def, the table is read where the words at 2 and 4 put it.
    const CliRun run = cli({"maf", "show", "stock.bin"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto lines = linesOf(run.out);
    ASSERT_EQ(lines.size(), 30u);
    // The columns are the address in five hex digits, volts, kg/hr, and the raw x and y words.
    // 0xFFFF / 4096 gives 15.9998, and row 1's 0x4D50 = 19792 / 4096 gives 4.8320.
    EXPECT_EQ(lines[0], "001D6\t15.9998\t914.3894\tFFFF\t0B40");
    EXPECT_EQ(lines[1], "001DA\t4.8320\t883.9098\t4D50\t0AE0");
    // Row 29 sits at 0x01D6 + 4 × 29 = 0x024A.
    EXPECT_EQ(lines[29].substr(0, 6), "0024A\t");
}

TEST_F(MafCli, ShowWithADefinitionReadsAtItsAddressWithItsScales) {
    writeBytes(path("stock.bin"), mafBin());
    DefFile def;
    // Rows 0 and 1; the tag is set in row 1, one cell at a time.
    def.cells().resize(2, kDefColumnCount);
    def.cells().setCell(1, colNAME, "maf_transfer_function");
    def.cells().setCell(1, colADDR, "6DE2");
    def.cells().setCell(1, colTYPE, "Function");
    def.cells().setCell(1, colXBP, "10"); // 2048 a volt
    def.cells().setCell(1, colXMULT, "0.5");
    def.cells().setCell(1, colYBP, "2"); // 4 / 1.27 a kg/hr
    def.cells().setCell(1, colYMULT, "1.27");
    ASSERT_TRUE(SaveDefFile(def, dir / "stock.def"));
    const CliRun run = cli({"maf", "show", "stock.bin", "--def", "stock.def"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto lines = linesOf(run.out);
    ASSERT_EQ(lines.size(), 30u);
    // With the definition, x is raw / 2^10 × 0.5 and y is raw / 2^2 × 1.27. So 0xFFFF gives
    // 31.9995, and 0x0C00 = 3072 gives 975.3600.
    EXPECT_EQ(lines[0], "06DE2\t31.9995\t975.3600\tFFFF\t0C00");
    // 0x26A8 = 9896 / 1024 × 0.5 = 4.8320, and 0x0B9A = 2970 / 4 × 1.27 = 942.9750.
    EXPECT_EQ(lines[1], "06DE6\t4.8320\t942.9750\t26A8\t0B9A");
}

// The bundled four-bank bin stores its banks in another order than the editor's slots: the
// definition's ADDR is found in the image, where tag show and the MAF editor read it (the file
// holds nothing but 0xFF there).
TEST_F(MafCli, ShowReadsAFourBankBinInTheImageAsTagShowDoes) {
    const std::filesystem::path examples = CALVANE_SOURCE_DIR "/examples";
    // maf show and tag show read the same bin and definition, so their values can be compared row
    // by row.
    const CliRun shown = cli({"maf", "show", (examples / "bins/eec5_four_bank.bin").string(),
                              "--def", (examples / "definitions/QZX41.def").string()});
    ASSERT_EQ(shown.status, 0) << shown.err;
    const CliRun tag =
        cli({"tag", "show", (examples / "bins/eec5_four_bank.bin").string(),
             (examples / "definitions/QZX41.def").string(), "maf_transfer_function"});
    ASSERT_EQ(tag.status, 0) << tag.err;
    const auto rows = linesOf(shown.out);
    ASSERT_EQ(rows.size(), 30u);
    std::vector<std::string> cells;
    // Keeps only the lines of tag show that begin with a digit or '-', and drops the rest.
    for (const auto& line : linesOf(tag.out))
        if (!line.empty() && (std::isdigit(static_cast<unsigned char>(line[0])) || line[0] == '-'))
            cells.push_back(line);
    ASSERT_EQ(cells.size(), 30u) << tag.out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        double volts = 0, flow = 0, tagVolts = 0, tagFlow = 0;
        // %*s skips the address. %7s, with an 8-byte buffer, reads at most seven characters of the
        // raw x word plus its terminator.
        char rawX[8] = {};
        ASSERT_EQ(std::sscanf(rows[i].c_str(), "%*s %lf %lf %7s", &volts, &flow, rawX), 3)
            << rows[i];
        ASSERT_EQ(std::sscanf(cells[i].c_str(), "%lf\t%lf", &tagVolts, &tagFlow), 2) << cells[i];
        // Tag show's values must agree with maf show's to within 1e-4.
        EXPECT_NEAR(volts, tagVolts, 1e-4) << "row " << i + 1;
        EXPECT_NEAR(flow, tagFlow, 1e-4) << "row " << i + 1;
        // Only the top row holds 0xFFFF.
        EXPECT_EQ(std::string(rawX) == "FFFF", i == 0) << rows[i];
    }
    // The first row is pinned, with 0EE9A as the address found in the image.
    EXPECT_EQ(rows[0], "0EE9A\t15.9998\t1650.0000\tFFFF\t19C8");
}

TEST_F(MafCli, ShowSaysSoWhenNoTableIsKnown) {
    auto bin = mafBin();
    // A different word at 2 breaks the signature, so no table position is known.
    putWord(bin, 2, 0x1234);
    writeBytes(path("unknown.bin"), bin);
    const CliRun run = cli({"maf", "show", "unknown.bin"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("no MAF table found"), std::string::npos);
    EXPECT_EQ(run.out, "");
}

TEST_F(MafCli, ConvertBetweenMafAndEecKeepsTheWords) {
    std::vector<unsigned char> maf;
    // Four rows of x and y words, each stored low byte first.
    for (unsigned word : {0xFFFFu, 0x0B40u, 0x5000u, 0x0B00u, 0x2800u, 0x0110u, 0x0003u, 0x000Eu})
        maf.insert(maf.end(), {static_cast<unsigned char>(word & 0xFF),
                               static_cast<unsigned char>(word >> 8)});
    writeBytes(path("stock.maf"), maf);
    // The direction of the conversion follows the extensions of the two names, in either case.
    const CliRun toEec = cli({"maf", "convert", "stock.maf", "stock.eec"});
    ASSERT_EQ(toEec.status, 0) << toEec.err;
    // Three pairs to a line, with x shown as raw / 4096: 0x5000 gives 5.0000, 0x2800 gives 2.5000
    // and 0x0003 gives 0.0007.
    EXPECT_EQ(slurp(dir / "stock.eec"),
              "MAF_FUNCTION  #\n"
              "( 15.9998 , 914.3894 ) ( 5.0000 , 894.0697 ) ( 2.5000 , 86.3590 )\n"
              "( 0.0007 , 4.4449 )\n");
    const CliRun back = cli({"maf", "convert", "stock.eec", "again.MAF"});
    ASSERT_EQ(back.status, 0) << back.err;
    // The texts keep four decimals: words come back to within one unit, the top row exactly.
    const auto again = readBytes(dir / "again.MAF");
    ASSERT_EQ(again.size(), maf.size());
    // Compares the words pairwise, each rebuilt low byte first.
    for (std::size_t i = 0; i < maf.size(); i += 2) {
        const int before = maf[i] | maf[i + 1] << 8;
        const int after = again[i] | again[i + 1] << 8;
        EXPECT_LE(std::abs(before - after), 1) << "word " << i / 2;
    }
    // The top row's x must come back as exactly 0xFFFF.
    EXPECT_EQ(again[0] | again[1] << 8, 0xFFFF);
    // A .bin target names no known conversion, so it is a usage error. A missing input is a
    // failure, exit 1.
    EXPECT_EQ(cli({"maf", "convert", "stock.maf", "stock.bin"}).status, 2);
    EXPECT_EQ(cli({"maf", "convert", "none.maf", "x.eec"}).status, 1);
}

// A CSV log of `samples` warm samples at one air flow, with the fuel status and trims given.
std::string trimLog(double gramsPerSecond, int status, double trims, int samples) {
    std::string text = "Time [s],MAF AIR FLOW [g/s],SHORT FUEL TRIM [%],LONG FUEL TRIM [%],FUEL "
                       "SYSTEM STATUS,COOLANT TEMP [F]\r\n";
    char line[128];
    for (int i = 0; i < samples; ++i) {
        // Samples are 0.6 s apart at one flow. The trim is split in half between short and long
        // term, so -6 gives -3 and -3. Coolant at 194 °F is 90 °C, above the 70 °C cold limit.
        std::snprintf(line, sizeof line, "%.3f,%.2f,%.2f,%.2f,%d,194.00\r\n", i * 0.6,
                      gramsPerSecond, trims / 2, trims / 2, status);
        text += line;
    }
    return text;
}

void writeText(const std::filesystem::path& file, const std::string& text) {
    // Binary mode, so the CRLF line ends reach the file as written.
    std::ofstream out(file, std::ios::binary);
    out << text;
}

// The row at 0x01FE (3.3203 V, raw y 0x0780: 609.5930 kg/hr, 169.33 g/s) leaned by trims of
// -6 %, held to the 5 % step asked for; only its flow word changes.
TEST_F(MafCli, CorrectScalesTheRowsOfTheLogWithinTheStep) {
    writeBytes(path("stock.bin"), mafBin());
    // 31 samples at 169.33 g/s with status 2 and a total trim of -6 %.
    writeText(dir / "run.csv", trimLog(169.33, 2, -6.0, 31));
    // Rows with fewer than 25 samples keep their words. --max-step 5 holds each change to 5 %.
    const CliRun run = cli({"maf", "correct", "stock.bin", "--log", "run.csv", "--min-samples",
                            "25", "--max-step", "5", "-o", "fixed.bin"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto lines = linesOf(run.out);
    // A header, 29 table rows, then two summary lines.
    ASSERT_EQ(lines.size(), 1u + 29u + 2u) << run.out;
    EXPECT_EQ(lines[0], "Volts\tSamples\tCorrection %\tOld kg/hr\tNew kg/hr");
    // lines[k] is table row k. (0x01FE - 0x01D6) / 4 = 10, and row 10 has x 0x5000 - 0x2B0 × 10 =
    // 13600, which is 3.3203 V.
    EXPECT_EQ(lines[10].substr(0, 7), "3.3203\t");
    // -6 % is held to -5 %: 609.5930 × 0.95 ≈ 579.113.
    EXPECT_NE(lines[10].find("\t-5.00\t609.5930\t579.1133"), std::string::npos) << lines[10];
    // Row 11 saw no samples, fewer than the 25 asked for.
    EXPECT_NE(lines[11].find("too few samples"), std::string::npos) << lines[11];
    // 30 used plus 1 transient accounts for all 31.
    EXPECT_EQ(lines[30], "31 samples in the log, 30 used; 0 open loop, 0 cold (coolant 70 °C or "
                         "below), 1 transient (air flow changed 5 % or more since the sample "
                         "before), 0 beyond the table's highest row");
    // This bin's checksum is not recognised, and the output says so.
    EXPECT_EQ(lines[31], "checksum not recognised");

    const std::string before = slurp(dir / "stock.bin");
    const std::string after = slurp(dir / "fixed.bin");
    ASSERT_EQ(after.size(), before.size());
    // Only bytes 0x0200 and 0x0201, the y word of the row at 0x01FE, may change.
    for (std::size_t i = 0; i < before.size(); ++i)
        if (i != 0x0200 && i != 0x0201)
            ASSERT_EQ(after[i], before[i]) << "byte " << i;
    // 0x0780 = 1920, and 1920 × 0.95 = 1824 = 0x0720.
    EXPECT_EQ(static_cast<unsigned char>(after[0x0200]) | static_cast<unsigned char>(after[0x0201])
                                                              << 8,
              0x0720);
}

TEST_F(MafCli, CorrectRefusesLogsItCannotUseAndWritesNothing) {
    writeBytes(path("stock.bin"), mafBin());
    // A log with none of the four required columns; the error lists each missing one with its PID.
    writeText(dir / "ford.csv", "Time [s],ENGINE SPEED [RPM],COOLANT TEMP [F]\r\n0.000,1726.00,"
                                "122.00\r\n");
    const CliRun columns =
        cli({"maf", "correct", "stock.bin", "--log", "ford.csv", "-o", "fixed.bin"});
    EXPECT_EQ(columns.status, 1);
    EXPECT_EQ(columns.err,
              "calvane-cli: ford.csv: the log has no column for the MAF air flow (PID 10), the "
              "short-term fuel trim (PID 06), the long-term fuel trim (PID 07), the fuel system "
              "status (PID 03): log them with a PID list that asks for them (such as "
              "examples/maf_trims.pid)\n");

    // Status 4 is counted as open loop, so none of the five samples can be used.
    writeText(dir / "open.csv", trimLog(169.33, 4, -6.0, 5));
    const CliRun unusable =
        cli({"maf", "correct", "stock.bin", "--log", "open.csv", "-o", "fixed.bin"});
    EXPECT_EQ(unusable.status, 1);
    EXPECT_EQ(unusable.err, "calvane-cli: open.csv: no usable samples: 5 samples in the log, 0 "
                            "used; 5 open loop, 0 cold (coolant 70 °C or below), 0 transient "
                            "(air flow changed 5 % or more since the sample before), 0 beyond "
                            "the table's highest row\n");
    // A refused correction writes no output file.
    EXPECT_FALSE(std::filesystem::exists(dir / "fixed.bin"));

    // Wrong usage: no OUT, a step of nothing, a sample count that is no number.
    EXPECT_EQ(cli({"maf", "correct", "stock.bin", "--log", "open.csv"}).status, 2);
    // --max-step 0 is a usage error.
    EXPECT_EQ(
        cli({"maf", "correct", "stock.bin", "--log", "open.csv", "--max-step", "0", "-o", "f.bin"})
            .status,
        2);
    EXPECT_EQ(cli({"maf", "correct", "stock.bin", "--log", "open.csv", "--min-samples", "x", "-o",
                   "f.bin"})
                  .status,
              2);
}

} // namespace
} // namespace calvane::test
