// Importing an XDF definition of about 400 KB, the size of the larger community
// definitions: constants, functions and tables with linked axes, as A1C.xdf writes them.

#include "formats/xdf/XdfImport.h"

#include "util/Format.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace calvane::bench {
namespace {

// Builds one XDFCONSTANT for index i, a 16-bit value at 0x3000 + 2*i, so constants sit back to
// back: i = 5 gives title K0005, uniqueid 0x10005 and address 0x300A. The category cycles through
// 1, 2, 3 as 1 + i % 3.
std::string constantXml(int i) {
    return strprintf(
        "  <XDFCONSTANT uniqueid=\"0x%X\">\n    <title>K%04d - Calibration Constant %d</title>\n"
        "    <description>What the constant does, in a sentence or two of the author's "
        "notes.</description>\n    <CATEGORYMEM index=\"0\" category=\"%d\" />\n"
        "    <EMBEDDEDDATA mmedtypeflags=\"0x02\" mmedaddress=\"0x%X\" "
        "mmedelementsizebits=\"16\" mmedmajorstridebits=\"0\" mmedminorstridebits=\"0\" />\n"
        "    <units>RPM</units>\n    <decimalpl>0</decimalpl>\n    <datatype>0</datatype>\n"
        "    <unittype>0</unittype>\n    <DALINK index=\"0\" />\n"
        "    <MATH equation=\"X / 4\">\n      <VAR id=\"X\" />\n    </MATH>\n  </XDFCONSTANT>\n",
        0x10000 + i, i, i, 1 + i % 3, 0x3000 + 2 * i);
}

// One axis with its own embedded data; count goes into both mmedcolcount and indexcount, so the
// axis length and its index count always agree.
std::string axisXml(const char* id, int address, int count, const char* equation) {
    return strprintf(
        "    <XDFAXIS id=\"%s\" uniqueid=\"0x0\">\n      <EMBEDDEDDATA mmedtypeflags=\"0x02\" "
        "mmedaddress=\"0x%X\" mmedelementsizebits=\"16\" mmedcolcount=\"%d\" "
        "mmedmajorstridebits=\"-32\" mmedminorstridebits=\"0\" />\n      <units>RPM</units>\n"
        "      <indexcount>%d</indexcount>\n      <decimalpl>0</decimalpl>\n"
        "      <embedinfo type=\"1\" />\n      <datatype>0</datatype>\n"
        "      <unittype>0</unittype>\n      <DALINK index=\"0\" />\n"
        "      <MATH equation=\"%s\">\n        <VAR id=\"X\" />\n      </MATH>\n"
        "    </XDFAXIS>\n",
        id, address, count, count, equation);
}

// Each function gets 40 bytes from 0x6000 and a uniqueid of 0x20000 + i, the id that tableAxisXml
// links to: i = 3 puts the x axis at 0x6078 and the y axis at 0x607A, with 10 entries each.
std::string functionXml(int i) {
    const int address = 0x6000 + 40 * i;
    return strprintf("  <XDFFUNCTION uniqueid=\"0x%X\" flags=\"0x0\">\n"
                     "    <title>FN%03d - Normalizer %d</title>\n"
                     "    <CATEGORYMEM index=\"0\" category=\"2\" />\n",
                     0x20000 + i, i, i) +
           axisXml("x", address, 10, "X/4") + axisXml("y", address + 2, 10, "X/256") +
           "  </XDFFUNCTION>\n";
}

// A table axis with no address of its own: embedinfo type 2 points, through linkobjid 0x20000 +
// link, at the function that functionXml wrote for index link, and its units name that function as
// FN%03d.
std::string tableAxisXml(const char* id, int count, int link) {
    return strprintf("    <XDFAXIS id=\"%s\" uniqueid=\"0x0\">\n      <EMBEDDEDDATA "
                     "mmedtypeflags=\"0x02\" mmedelementsizebits=\"8\" "
                     "mmedmajorstridebits=\"-32\" mmedminorstridebits=\"0\" />\n"
                     "      <units>FN%03d</units>\n      <indexcount>%d</indexcount>\n"
                     "      <embedinfo type=\"2\" linkobjid=\"0x%X\" />\n"
                     "      <MATH equation=\"X\">\n        <VAR id=\"X\" />\n      </MATH>\n"
                     "    </XDFAXIS>\n",
                     id, link, count, 0x20000 + link);
}

// The x axis links to function i % functions and the y axis to (i + 1) % functions, wrapping at
// the end: i = 99 with 100 functions links x to 99 and y to 0. The z data is 8 rows by 10 columns
// of bytes, 80 bytes, so 0xA000 + 80*i packs the tables end to end.
std::string tableXml(int i, int functions) {
    return strprintf("  <XDFTABLE uniqueid=\"0x%X\" flags=\"0x0\">\n"
                     "    <title>FN%04d - Spark Table %d</title>\n"
                     "    <CATEGORYMEM index=\"0\" category=\"1\" />\n",
                     0x30000 + i, 2000 + i, i) +
           tableAxisXml("x", 10, i % functions) + tableAxisXml("y", 8, (i + 1) % functions) +
           strprintf("    <XDFAXIS id=\"z\">\n      <EMBEDDEDDATA mmedtypeflags=\"0x02\" "
                     "mmedaddress=\"0x%X\" mmedelementsizebits=\"8\" mmedrowcount=\"8\" "
                     "mmedcolcount=\"10\" mmedmajorstridebits=\"0\" "
                     "mmedminorstridebits=\"0\" />\n      <decimalpl>3</decimalpl>\n"
                     "      <MATH equation=\"X/64\">\n        <VAR id=\"X\" />\n      </MATH>\n"
                     "    </XDFAXIS>\n  </XDFTABLE>\n",
                     0xA000 + 80 * i);
}

// Every constant, function and table is one tag, so a whole import has 400 + 100 + 50 = 550 tags,
// the count the benchmark checks.
constexpr int kConstants = 400;
constexpr int kFunctions = 100;
constexpr int kTables = 50;

std::vector<std::uint8_t> largeXdf() {
    // The header declares the base offset, defaults, one region and categories 0 to 2; the
    // constants, functions and tables follow in that order, so each function is written before any
    // table that links to it.
    std::string text = "<!-- Written 07/04/2020 20:15:28 -->\n<XDFFORMAT version=\"1.60\">\n"
                       "  <XDFHEADER>\n    <BASEOFFSET offset=\"8192\" subtract=\"1\" />\n"
                       "    <DEFAULTS datasizeinbits=\"8\" sigdigits=\"2\" outputtype=\"1\" "
                       "signed=\"0\" lsbfirst=\"1\" float=\"0\" />\n"
                       "    <REGION type=\"0xFFFFFFFF\" startaddress=\"0x0\" size=\"0xE000\" "
                       "regionflags=\"0x0\" name=\"Binary File\" />\n"
                       "    <CATEGORY index=\"0x0\" name=\"Ignition\" />\n"
                       "    <CATEGORY index=\"0x1\" name=\"Fuel Injector\" />\n"
                       "    <CATEGORY index=\"0x2\" name=\"Limiters\" />\n  </XDFHEADER>\n";
    for (int i = 0; i < kConstants; ++i)
        text += constantXml(i);
    for (int i = 0; i < kFunctions; ++i)
        text += functionXml(i);
    for (int i = 0; i < kTables; ++i)
        text += tableXml(i, kFunctions);
    text += "</XDFFORMAT>\n";
    // The importer takes bytes, so the text is copied into a byte vector.
    return {text.begin(), text.end()};
}

void BM_ImportXdf400KB(benchmark::State& state) {
    // Static, so the document is built once and its building never falls inside the timed loop.
    static const std::vector<std::uint8_t> xdf = largeXdf();
    for (auto _ : state) {
        auto imported = importXdf(xdf, "large.xdf");
        // A failed import, a tag count other than 550 or any skipped element ends the run with an
        // error, so only whole imports are timed.
        if (!imported || imported->definition.tagCount() != kConstants + kFunctions + kTables ||
            !imported->report.skipped.empty()) {
            state.SkipWithError("the generated XDF did not import whole");
            return;
        }
        // Reading the row count keeps the imported result in use.
        benchmark::DoNotOptimize(imported->definition.cells().rowCount());
    }
    state.counters["xdf_bytes"] = static_cast<double>(xdf.size());
    // Iterations times the document size gives the throughput that the benchmark reports.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * xdf.size()));
}
BENCHMARK(BM_ImportXdf400KB)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace calvane::bench
