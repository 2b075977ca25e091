/*
 * Builds XDF text for import tests by joining strings. xdfDocument wraps a header and the object
 * elements the caller has already joined. constant, function and table each render one object from
 * a settings struct whose defaults already give a usable element. All of them end their data in
 * math, a MATH element whose only variable is X. Nothing is escaped, so titles, units and
 * equations go into the markup exactly as given, and bytesOf or utf16Of turn the finished text
 * into the bytes an importer reads.
 */
#pragma once

// Small XDF documents written element by element, as the other program saves them.

#include <cstdint>
#include <string>
#include <vector>

namespace calvane::test {

// Numbers are written in decimal, so the default base offset 0x2000 appears as offset="8192";
// region and categories go in as given text, categories just before the closing header tag.
inline std::string xdfHeader(int baseOffset = 0x2000, int subtract = 1,
                             const std::string& region = "0xE000",
                             const std::string& categories = "") {
    return "  <XDFHEADER>\n"
           "    <BASEOFFSET offset=\"" +
           std::to_string(baseOffset) + "\" subtract=\"" + std::to_string(subtract) +
           "\" />\n"
           "    <DEFAULTS datasizeinbits=\"8\" sigdigits=\"2\" outputtype=\"1\" signed=\"0\" "
           "lsbfirst=\"1\" float=\"0\" />\n"
           "    <REGION type=\"0xFFFFFFFF\" startaddress=\"0x0\" size=\"" +
           region + "\" regionflags=\"0x0\" name=\"Binary File\" />\n" + categories +
           "  </XDFHEADER>\n";
}

inline std::string xdfDocument(const std::string& objects,
                               const std::string& header = xdfHeader()) {
    // The header comes before the objects, and the leading comment line is fixed text.
    return "<!-- Written 07/04/2020 20:15:28 -->\n<XDFFORMAT version=\"1.60\">\n" + header +
           objects + "</XDFFORMAT>\n";
}

inline std::string math(const std::string& equation) {
    return "    <MATH equation=\"" + equation + "\">\n      <VAR id=\"X\" />\n    </MATH>\n";
}

// Settings for one XDFCONSTANT; the defaults give an 8-bit value at 0x3000 with the equation X.
struct ConstantXml {
    std::string title;
    std::string address = "0x3000";
    int bits = 8;
    std::string flags = "0x02";
    std::string equation = "X";
    std::string units;
    std::string extra; // CATEGORYMEM lines, a description
};

// An empty address leaves the mmedaddress attribute out rather than writing it empty; extra goes
// between the title and EMBEDDEDDATA.
inline std::string constant(const ConstantXml& c, const std::string& id = "0x1") {
    return "  <XDFCONSTANT uniqueid=\"" + id + "\">\n    <title>" + c.title + "</title>\n" +
           c.extra + "    <EMBEDDEDDATA mmedtypeflags=\"" + c.flags + "\"" +
           (c.address.empty() ? "" : " mmedaddress=\"" + c.address + "\"") +
           " mmedelementsizebits=\"" + std::to_string(c.bits) +
           "\" mmedmajorstridebits=\"0\" mmedminorstridebits=\"0\" />\n    <units>" + c.units +
           "</units>\n" + math(c.equation) + "  </XDFCONSTANT>\n";
}

struct AxisXml {
    std::string address;
    int bits = 16;
    std::string flags = "0x02";
    int count = 3;          // indexcount
    int embeddedCount = -1; // mmedcolcount: -1 the same as count, 0 none
    bool hasIndexCount = true;
    int majorStride = -32;
    std::string equation = "X";
    std::string units;
};

inline std::string functionAxis(const std::string& id, const AxisXml& a) {
    // With count 3 and embeddedCount -1, embedded is 3 and mmedcolcount="3" is written;
    // embeddedCount 0 drops the attribute, and hasIndexCount false drops indexcount, so imports
    // without either can be tested.
    const int embedded = a.embeddedCount < 0 ? a.count : a.embeddedCount;
    return "    <XDFAXIS id=\"" + id +
           "\" uniqueid=\"0x0\">\n      <EMBEDDEDDATA mmedtypeflags=\"" + a.flags +
           "\" mmedaddress=\"" + a.address + "\" mmedelementsizebits=\"" + std::to_string(a.bits) +
           "\"" + (embedded > 0 ? " mmedcolcount=\"" + std::to_string(embedded) + "\"" : "") +
           " mmedmajorstridebits=\"" + std::to_string(a.majorStride) +
           "\" mmedminorstridebits=\"0\" />\n      <units>" + a.units + "</units>\n" +
           (a.hasIndexCount ? "      <indexcount>" + std::to_string(a.count) + "</indexcount>\n"
                            : "") +
           "      <embedinfo type=\"1\" />\n" + math(a.equation) + "    </XDFAXIS>\n";
}

// The x axis is always written before the y axis.
inline std::string function(const std::string& title, const AxisXml& x, const AxisXml& y,
                            const std::string& id = "0x2") {
    return "  <XDFFUNCTION uniqueid=\"" + id + "\" flags=\"0x0\">\n    <title>" + title +
           "</title>\n" + functionAxis("x", x) + functionAxis("y", y) + "  </XDFFUNCTION>\n";
}

// A table axis: linked to an object, or with fixed labels.
inline std::string tableAxis(const std::string& id, int count, const std::string& linkId,
                             const std::vector<std::string>& labels = {},
                             const std::string& units = "") {
    std::string text = "    <XDFAXIS id=\"" + id +
                       "\" uniqueid=\"0x0\">\n      <EMBEDDEDDATA mmedtypeflags=\"0x02\" "
                       "mmedelementsizebits=\"8\" mmedmajorstridebits=\"-32\" "
                       "mmedminorstridebits=\"0\" />\n      <units>" +
                       units + "</units>\n      <indexcount>" + std::to_string(count) +
                       "</indexcount>\n";
    // Labels get indexes 0, 1, 2 in vector order, ahead of embedinfo.
    for (std::size_t i = 0; i < labels.size(); ++i)
        text += "      <LABEL index=\"" + std::to_string(i) + "\" value=\"" + labels[i] + "\" />\n";
    // An empty linkId gives embedinfo type 1; any other gives type 2 with linkobjid set to it.
    text += linkId.empty() ? "      <embedinfo type=\"1\" />\n"
                           : "      <embedinfo type=\"2\" linkobjid=\"" + linkId + "\" />\n";
    return text + math("X") + "    </XDFAXIS>\n";
}

struct TableXml {
    std::string title;
    std::string address = "0x4000";
    int bits = 8;
    std::string flags = "0x02";
    int rows = 2;
    int cols = 3;
    int xIndexCount = 0; // the x axis indexcount: 0 the same as cols
    int majorStride = 0;
    int minorStride = 0;
    std::string equation = "X";
    std::string xLink;
    std::string yLink;
    std::vector<std::string> xLabels;
};

inline std::string table(const TableXml& t, const std::string& id = "0x3") {
    // The x axis count is xIndexCount when positive, else cols: cols 3 with xIndexCount 0 writes
    // indexcount 3, while xIndexCount 5 makes the axis disagree with the z data. Only the z axis
    // carries an address, row and column counts and strides.
    return "  <XDFTABLE uniqueid=\"" + id + "\" flags=\"0x0\">\n    <title>" + t.title +
           "</title>\n" +
           tableAxis("x", t.xIndexCount > 0 ? t.xIndexCount : t.cols, t.xLink, t.xLabels, "RPM") +
           tableAxis("y", t.rows, t.yLink, {}, "LOAD") +
           "    <XDFAXIS id=\"z\">\n      <EMBEDDEDDATA mmedtypeflags=\"" + t.flags +
           "\" mmedaddress=\"" + t.address + "\" mmedelementsizebits=\"" + std::to_string(t.bits) +
           "\" mmedrowcount=\"" + std::to_string(t.rows) + "\" mmedcolcount=\"" +
           std::to_string(t.cols) + "\" mmedmajorstridebits=\"" + std::to_string(t.majorStride) +
           "\" mmedminorstridebits=\"" + std::to_string(t.minorStride) +
           "\" />\n      <units>deg</units>\n" + math(t.equation) +
           "    </XDFAXIS>\n  </XDFTABLE>\n";
}

// Each char becomes one byte, unchanged.
inline std::vector<std::uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

// UTF-16 code units of an ASCII/Latin-1 text, with or without the byte-order mark.
inline std::vector<std::uint8_t> utf16Of(const std::string& text, bool little, bool mark) {
    std::vector<std::uint8_t> out;
    // Low byte first when little is set: 'A' gives 0x41 0x00, otherwise 0x00 0x41.
    auto unit = [&](std::uint16_t u) {
        out.push_back(static_cast<std::uint8_t>(little ? u & 0xFF : u >> 8));
        out.push_back(static_cast<std::uint8_t>(little ? u >> 8 : u & 0xFF));
    };
    // The mark comes out as FF FE little-endian or FE FF big-endian.
    if (mark)
        unit(0xFEFF);
    // The cast through unsigned char makes bytes 0x80 to 0xFF units 0x0080 to 0x00FF instead of
    // sign-extended values.
    for (const char c : text)
        unit(static_cast<unsigned char>(c));
    return out;
}

} // namespace calvane::test
