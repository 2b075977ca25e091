/*
 * Reads and writes MAF tables in file forms chosen by the path's extension: bin images, raw .maf
 * word pairs, .eec text of "( volts , flow )" groups, and text exported by a MAF calculator. The
 * text parsers return MafPoint vectors, and fillPoints loads those into the table using the fixed
 * file scales. FieldCheck decides whether an unreadable field reads as 0 or refuses the whole
 * read. The writers build bytes or text from rows 1 to count and pass them to writeFileAtomic.
 * openMafPath dispatches on the kind and puts the path before any failure message.
 */
#include "maf/MafFiles.h"

#include "maf/MafBuild.h"
#include "maf/MafImage.h"
#include "maf/MafNumbers.h"
#include "util/Format.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace calvane::maf {

namespace {

namespace fs = std::filesystem;

// ".MAF", ".EEC" and calculator files are always in these units, whatever the bin's are.
constexpr MafScales kFileScales{};
// Any .eec flow that reads as exactly 0, whether written as 0 or missing, is stored as this value
// instead.
constexpr double kZeroFlowRead = 0.000001;
// The calculator parser stops once it holds this many points, counting the first row.
constexpr int kCalculatorRows = 100;
// The calculator file is read with a line buffer of 80 characters: longer lines come in
// pieces of 79.
constexpr std::size_t kCalculatorPiece = 79;
// This column is used only for the first data row. Later rows are read number by number.
constexpr std::size_t kCalculatorFlowColumn = 30;

Status tooManyRows(std::size_t rows) {
    return Status::failure(strprintf("%zu rows: a MAF table takes at most %d", rows, kMaxMafRows));
}

// Fills rows 1.. with numbered points in "%6.4f", raw words from the file units.
void fillPoints(MafTable& table, const std::vector<MafPoint>& points) {
    // The rows are reset before the scales and cells are set. The count and the y range are
    // updated only after every row is filled.
    table.resetRows(static_cast<int>(points.size()));
    table.setScales(kFileScales);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        const MafPoint& p = points[i];
        // The raw words come from the file scales, not from the bin's scales.
        table.setRow(row, std::to_string(row), p.volts, p.flow, wordOf(p.volts * kFileScales.x),
                     wordOf(p.flow * kFileScales.y));
    }
    table.setCount(static_cast<int>(points.size()));
    table.updateYRange();
}

std::uint16_t fileXWord(const MafTable& table, int row) {
    // A row above kTopVolts is written with the x word 0xFFFF, the same word MafCurve::fromImage
    // skips as the top of the range.
    if (table.volts(row) > kTopVolts)
        return 0xFFFF;
    return wordForText(table.grid().cell(row, colVolts), table.grid().cell(row, colRawX),
                       kFileScales.x);
}

std::uint16_t fileYWord(const MafTable& table, int row) {
    return wordForText(table.grid().cell(row, colFlow), table.grid().cell(row, colRawY),
                       kFileScales.y);
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// The pieces a line buffer of 80 characters reads, each with where the text goes on after it.
struct Piece {
    std::string_view text;
    std::size_t end = 0;
};

// Each piece ends at its line's end (the '\n' included) or after 79 characters, whichever comes
// first. A 200-character line with no newline gives pieces of 79, 79 and 42. end records where the
// next piece starts in the full text.
std::vector<Piece> calculatorPieces(std::string_view text) {
    std::vector<Piece> pieces;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t lineEnd = text.find('\n', start);
        lineEnd = lineEnd == std::string_view::npos ? text.size() : lineEnd + 1;
        const std::size_t end = std::min(lineEnd, start + kCalculatorPiece);
        pieces.push_back({text.substr(start, end - start), end});
        start = end;
    }
    return pieces;
}

// The number at a column of a line, none when there is none.
std::optional<double> numberAt(std::string_view line, std::size_t column) {
    // A line shorter than the column yields no number. With Refuse, a short first data row
    // therefore fails on its flow.
    if (column >= line.size())
        return std::nullopt;
    std::size_t pos = column;
    return readReal(line, pos);
}

bool isFiniteNumber(const std::optional<double>& value) {
    return value && std::isfinite(*value);
}

// A row of a text file as a message quotes it: up to its line's end, at most 40 characters.
std::string rowText(std::string_view text, std::size_t from) {
    const std::string_view rest = text.substr(std::min(from, text.size()));
    // When there is no newline, npos is limited to 40, so the quote stops at 40 characters either
    // way. Trailing blanks are trimmed off.
    return "\"" + rtrim(rest.substr(0, std::min<std::size_t>(rest.find('\n'), 40))) + "\"";
}

std::size_t skipBlanks(std::string_view text, std::size_t pos) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
        ++pos;
    return pos;
}

// With Refuse, why an ".eec" group is not "( volts , flow )" of two finite numbers.
std::optional<std::string> eecGroupDefect(const std::optional<double>& volts,
                                          const std::optional<double>& flow, bool closed) {
    // Volts are checked first, then the flow, then the closing ")". Only the first defect found is
    // reported.
    if (!isFiniteNumber(volts))
        return "the volts are not a number";
    if (!isFiniteNumber(flow))
        return "the flow is not a number";
    if (!closed)
        return "no \")\" after the flow";
    return std::nullopt;
}

// The calculator can export negative flows near 0 volts; air flow is never negative, so
// the row's own negative flow reads as 0 (the row keeps its volts).
double calculatorFlow(double flow) {
    // For example, -0.3 kg/hr becomes 0.
    return flow < 0 ? 0.0 : flow;
}

Status withPath(const fs::path& path, const Status& status) {
    // A success passes through unchanged, so only failures get the path prefix.
    return status.ok() ? status : Status::failure(path.string() + ": " + status.message());
}

} // namespace

MafFileKind fileKindOf(const fs::path& path) {
    // The comparison ignores case, so ".PBF" is a bin. A path with no extension is Unknown.
    const std::string extension = toLower(path.extension().string());
    if (extension == ".bin" || extension == ".pbf")
        return MafFileKind::Bin;
    if (extension == ".eec")
        return MafFileKind::Eec;
    if (extension == ".txt")
        return MafFileKind::Txt;
    if (extension == ".maf")
        return MafFileKind::Maf;
    return MafFileKind::Unknown;
}

Bytes mafFileBytes(const MafTable& table) {
    Bytes bytes;
    for (int row = 1; row <= table.count(); ++row)
        for (const std::uint16_t word : {fileXWord(table, row), fileYWord(table, row)}) {
            bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(word >> 8));
        }
    return bytes;
}

Status readMafBytes(MafTable& table, std::span<const std::uint8_t> bytes) {
    // Trailing bytes that do not fill a whole pair are ignored: 10 bytes give 2 pairs. Too many
    // pairs are refused before resetRows, so the table stays as it was.
    const std::size_t pairs = bytes.size() / 4;
    if (pairs > static_cast<std::size_t>(kMaxMafRows))
        return tooManyRows(pairs);
    table.resetRows(static_cast<int>(pairs));
    table.setScales(kFileScales);
    for (std::size_t i = 0; i < pairs; ++i) {
        const auto x = static_cast<std::uint16_t>(bytes[4 * i] | bytes[4 * i + 1] << 8);
        const auto y = static_cast<std::uint16_t>(bytes[4 * i + 2] | bytes[4 * i + 3] << 8);
        const int row = static_cast<int>(i) + 1;
        table.setRow(row, std::to_string(row), x / static_cast<double>(kFileScales.x),
                     y / static_cast<double>(kFileScales.y), x, y, "%5.4f");
    }
    table.setCount(static_cast<int>(pairs));
    table.updateYRange();
    return Status::success();
}

std::string eecText(const MafTable& table) {
    std::string text = "MAF_FUNCTION  #\n";
    for (int row = 1; row <= table.count(); ++row) {
        text += strprintf("( %6.4f , %6.4f )", table.volts(row), table.flow(row));
        // There are three groups to a line. A newline follows every third group and the last one:
        // with 4 rows, rows 1 and 2 end in a space, and rows 3 and 4 end in a newline.
        text += row % 3 == 0 || row == table.count() ? "\n" : " ";
    }
    return text;
}

Result<std::vector<MafPoint>> parseEecText(std::string_view text, FieldCheck check) {
    // Only the first occurrence of the name is used.
    const std::size_t name = text.find("MAF_FUNCTION");
    if (name == std::string_view::npos)
        return Status::failure("no MAF_FUNCTION line");
    // The groups follow the name's line and end at the next "#".
    const std::size_t lineEnd = text.find('\n', name);
    // If no newline follows the name, the body is empty and the result is an empty point list, not
    // a failure.
    std::string_view body =
        lineEnd == std::string_view::npos ? std::string_view() : text.substr(lineEnd + 1);
    // Without a "#", find returns npos and the whole rest of the text is kept.
    body = body.substr(0, body.find('#'));

    std::vector<MafPoint> points;
    // The next search starts just after this "(", not after the group's ")". A "(" found inside a
    // malformed group therefore opens another group.
    for (std::size_t open = body.find('('); open != std::string_view::npos;
         open = body.find('(', open + 1)) {
        // The limit is checked when another "(" turns up, so kMaxMafRows groups pass and one more
        // group is refused.
        if (points.size() == static_cast<std::size_t>(kMaxMafRows))
            return tooManyRows(points.size() + 1);
        // "( %f , %f )": what does not read is 0, unless refused.
        std::size_t pos = open + 1;
        MafPoint point;
        const std::optional<double> volts = readReal(body, pos);
        std::optional<double> flow;
        pos = skipBlanks(body, pos);
        // The flow is read only when a "," follows the volts, with any blanks skipped. Otherwise
        // the flow stays empty and later reads as 0.
        if (pos < body.size() && body[pos] == ',') {
            ++pos;
            flow = readReal(body, pos);
        }
        // Without Refuse, the closing ")" is never looked for, and unreadable numbers become 0.
        if (check == FieldCheck::Refuse) {
            pos = skipBlanks(body, pos);
            if (const auto defect =
                    eecGroupDefect(volts, flow, pos < body.size() && body[pos] == ')'))
                return Status::failure(strprintf("group %zu %s: %s", points.size() + 1,
                                                 rowText(body, open).c_str(), defect->c_str()));
        }
        point.volts = volts.value_or(0.0);
        point.flow = flow.value_or(0.0);
        if (point.flow == 0.0)
            point.flow = kZeroFlowRead;
        points.push_back(point);
    }
    return points;
}

Status readEecText(MafTable& table, std::string_view text, FieldCheck check) {
    const Result<std::vector<MafPoint>> points = parseEecText(text, check);
    if (!points)
        return points.status();
    fillPoints(table, *points);
    return Status::success();
}

Result<std::vector<MafPoint>> parseCalculatorText(std::string_view text, FieldCheck check) {
    bool accepted = false;
    bool sevenColumns = false;
    const Piece* start = nullptr;
    const std::vector<Piece> pieces = calculatorPieces(text);
    for (const Piece& piece : pieces) {
        // The header test comes first and continues, so the header piece is never taken as a
        // marker or as data. A piece naming STP, 96GT or 96Cob only switches to seven columns. It
        // is never taken as the first data row, even if it holds ".40".
        if (contains(piece.text, "Volts") && contains(piece.text, "APROX")) {
            accepted = true;
            continue;
        }
        if (contains(piece.text, "STP") || contains(piece.text, "96GT") ||
            contains(piece.text, "96Cob")) {
            sevenColumns = true;
            continue;
        }
        // Only pieces after the header can start the data, and the first piece holding ".40" or
        // ".20" does.
        if (accepted && (contains(piece.text, ".40") || contains(piece.text, ".20"))) {
            start = &piece;
            break;
        }
    }
    if (!accepted)
        return Status::failure("not a MAF calculator export: no line names Volts and APROX");
    if (!start)
        return Status::failure("a MAF calculator export without data");

    const bool refuse = check == FieldCheck::Refuse;
    // The first row is read by fixed positions: volts at the line's start, flow at column 30,
    // whatever the column count.
    const std::optional<double> firstVolts = numberAt(start->text, 0);
    const std::optional<double> firstFlow = numberAt(start->text, kCalculatorFlowColumn);
    if (refuse && (!isFiniteNumber(firstVolts) || !isFiniteNumber(firstFlow)))
        return Status::failure(strprintf("row 1 %s: no number %s", rowText(start->text, 0).c_str(),
                                         isFiniteNumber(firstVolts) ? "at character 30 (the flow)"
                                                                    : "at its start (the volts)"));
    std::vector<MafPoint> points;
    points.push_back({firstVolts.value_or(0.0), calculatorFlow(firstFlow.value_or(0.0))});
    // Further rows: volts first, the flow fourth of 7 or third of 5 numbers. The rows end at
    // the first that is not all numbers; with Refuse, only at the text's end.
    const int columns = sevenColumns ? 7 : 5;
    const int flowColumn = sevenColumns ? 3 : 2;
    // Later rows are read from the full text after the start piece, not piece by piece.
    std::size_t pos = start->end;
    while (points.size() < static_cast<std::size_t>(kCalculatorRows)) {
        const std::size_t rowStart = pos;
        MafPoint point;
        bool complete = true;
        for (int column = 0; column < columns && complete; ++column) {
            const std::optional<double> value = readReal(text, pos);
            // With Refuse, a read value that is not finite also ends the row. Otherwise any value
            // read counts.
            complete = refuse ? isFiniteNumber(value) : value.has_value();
            if (column == 0)
                point.volts = value.value_or(0.0);
            if (column == flowColumn)
                point.flow = calculatorFlow(value.value_or(0.0));
        }
        if (!complete) {
            // When only blanks and line ends remain, the rows end quietly even with Refuse.
            // Without Refuse, any incomplete row ends them quietly.
            const std::size_t rest = text.find_first_not_of(" \t\r\n", rowStart);
            if (refuse && rest != std::string_view::npos)
                return Status::failure(strprintf("row %zu %s: not %d numbers", points.size() + 1,
                                                 rowText(text, rest).c_str(), columns));
            break;
        }
        points.push_back(point);
    }
    return points;
}

Status readCalculatorText(MafTable& table, std::string_view text, FieldCheck check) {
    const Result<std::vector<MafPoint>> points = parseCalculatorText(text, check);
    if (!points)
        return points.status();
    fillPoints(table, *points);
    // After sorting, if row 1's volts exceed kTopVolts, only row 1's volts text is replaced with
    // row 2's. Its raw x cell is left as it was.
    table.sort();
    if (table.volts(1) > kTopVolts)
        table.grid().setCell(1, colVolts, table.grid().cell(2, colVolts));
    return Status::success();
}

Status openMafPath(MafTable& table, const fs::path& path, const DefFile& def, AddressBox& box,
                   FieldCheck check) {
    const MafFileKind kind = fileKindOf(path);
    if (kind == MafFileKind::Unknown)
        return Status::failure(path.string() + ": not a .bin, .pbf, .eec, .txt or .maf file");
    // The whole file is read before any format-specific parsing.
    const Result<Bytes> bytes = readFileBytes(path);
    if (!bytes)
        return bytes.status();
    // The view points into the bytes buffer and is valid only while that buffer lives.
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    switch (kind) {
    case MafFileKind::Bin: {
        const Result<std::size_t> offset = mafOffsetFor(*bytes, box);
        if (!offset)
            return withPath(path, offset.status());
        return withPath(path,
                        readTableFromImage(table, *bytes, *offset, scalesFromDefinition(def)));
    }
    case MafFileKind::Eec:
        return withPath(path, readEecText(table, text, check));
    case MafFileKind::Txt:
        return withPath(path, readCalculatorText(table, text, check));
    // .maf files leave the switch and are read as raw word pairs. Unknown has already returned
    // above.
    case MafFileKind::Maf:
    case MafFileKind::Unknown:
        break;
    }
    return withPath(path, readMafBytes(table, *bytes));
}

Status writeMafFile(const fs::path& path, const MafTable& table) {
    return writeFileAtomic(path, mafFileBytes(table));
}

Status writeEecFile(const fs::path& path, const MafTable& table) {
    const std::string text = eecText(table);
    return writeFileAtomic(path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

Status writeFormulaFile(const fs::path& path, const std::string& formula) {
    const std::string text = formulaFileText(formula);
    return writeFileAtomic(path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

fs::path withExtensionUnlessContained(const fs::path& path, std::string_view extension) {
    // The extension is matched anywhere in the path, ignoring case. "table.MAF.bak" with ".maf" is
    // returned unchanged, while "data" becomes "data.maf".
    if (contains(toLower(path.string()), toLower(extension)))
        return path;
    return fs::path(path.string() + std::string(extension));
}

} // namespace calvane::maf
