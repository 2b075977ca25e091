/*
 * Holds Explorer's definition edits and text dumps. Every edit first loads the linked definition
 * through loadExisting, which refuses an empty path or a missing file. definitionWithUnknownTag
 * returns the edited definition without saving it. addRowToLinkedDefinition and
 * updateDefinitionRow sort the rows by name and save them back to the same file. writeShape writes
 * the shape columns shared by those two.
 */
#include "explorer/ExplorerDefRows.h"

#include "util/FileIO.h"
#include "util/Format.h"

namespace calvane::explorer {

namespace {

// The 67-dash line that opens each dump.
const std::string kDumpRule(67, '-');

// The match is case-sensitive and can occur anywhere in the type text.
bool holdsUnsigned(const std::string& typeText) {
    return typeText.find("Unsigned") != std::string::npos;
}

// The size is 2 whenever the data type text contains the digit '2' anywhere, and 1 otherwise.
std::string sizeText(const ExplorerFields& fields) {
    return fields.data_type.find('2') != std::string::npos ? "2" : "1";
}

std::string signText(const std::string& typeText) {
    return holdsUnsigned(typeText) ? "0" : "1";
}

// What the second ADD TO DEF and UPDATE_DEF both write: the table's shape and type.
void writeShape(TextGrid& cells, int row, const ExplorerFields& fields) {
    cells.setCell(row, colROWS, fields.rows);
    cells.setCell(row, colCOLS, fields.cols);
    cells.setCell(row, colXBP, fields.xbp);
    cells.setCell(row, colYBP, fields.ybp);
    cells.setCell(row, colSIZE, sizeText(fields));
    // Unlike unknownTagRow, which uses data_type for both, YSIGN here follows the second type.
    cells.setCell(row, colXSIGN, signText(fields.data_type));
    cells.setCell(row, colYSIGN, signText(fields.data_type2));
}

// The definition as the definition editor loads it; a missing file is refused rather than
// started afresh, so a row never lands in a new file the user did not choose.
Status loadExisting(DefFile& def, const std::filesystem::path& defFile) {
    if (defFile.empty())
        return Status::failure("No definition file is linked to this bin.");
    // A missing file is reported through fileMissing rather than as a failure, so it is checked
    // separately below.
    const auto loaded = LoadDefFile(def, defFile);
    if (!loaded)
        return loaded.status();
    if (loaded->fileMissing)
        return Status::failure(defFile.string() + ": the definition file does not exist.");
    return Status::success();
}

Status sortAndSave(DefFile& def, const std::filesystem::path& defFile) {
    // Sorting moves rows, so a row index taken before this call is no longer valid afterwards.
    def.SortTagsByName();
    const auto saved = SaveDefFile(def, defFile);
    return saved ? Status::success() : saved.status();
}

} // namespace

std::string dumpText(const ExplorerFields& fields, const TextGrid& grid) {
    std::string text = kDumpRule + "\n";
    text += strprintf("addr: %s size: %sx%s type: %s\n\n", fields.address.c_str(),
                      fields.rows.c_str(), fields.cols.c_str(), fields.data_type.c_str());
    // Each grid row goes on a new line, with every cell preceded by two spaces.
    for (int r = 0; r < grid.rowCount(); ++r) {
        text += "\n";
        for (int c = 0; c < grid.colCount(); ++c)
            text += "  " + grid.cell(r, c);
    }
    return text + "\n\n";
}

Status appendToFile(const std::filesystem::path& file, const std::string& text) {
    Bytes bytes;
    // A missing file starts empty. A failed read returns before anything is written, and the whole
    // content is rewritten atomically.
    if (fileExists(file)) {
        auto read = readFileBytes(file);
        if (!read)
            return read.status();
        bytes = std::move(*read);
    }
    bytes.insert(bytes.end(), text.begin(), text.end());
    return writeFileAtomic(file, bytes);
}

TextGrid::Row unknownTagRow(const ExplorerFields& fields) {
    TextGrid::Row row(kDefColumnCount);
    row[colNAME] = "UNKNOWN@" + fields.address;
    // NAME keeps the address as typed, while ADDR holds it as hexAddr writes it.
    row[colADDR] = hexAddr(addressOf(fields));
    row[colSIZE] = sizeText(fields);
    row[colXSIGN] = signText(fields.data_type);
    row[colYSIGN] = signText(fields.data_type);
    row[colXBP] = fields.xbp;
    row[colYBP] = fields.ybp;
    row[colROWS] = fields.rows;
    row[colCOLS] = fields.cols;
    // Only cols written exactly as "2" gives a function; "02" gives Unknown.
    row[colTYPE] = fields.cols == "2" ? std::string(kTypeFunction) : "Unknown";
    row[colXMULT] = "1";
    row[colYMULT] = "1";
    row[colLEVEL] = "1";
    return row;
}

Result<DefWithNewRow> definitionWithUnknownTag(const std::filesystem::path& defFile,
                                               const ExplorerFields& fields) {
    DefWithNewRow opened;
    if (const Status loaded = loadExisting(opened.def, defFile); !loaded)
        return loaded;
    TextGrid& cells = opened.def.cells();
    cells.appendRow(unknownTagRow(fields));
    // The indexes are rebuilt so that lookups in the returned definition include the appended row.
    opened.def.rebuildIndexes();
    // The first row at the typed address; the new row when the typed text is not written the
    // way ADDR cells are ("7160" matches, "07160" only the new row).
    opened.topRow = cells.rowCount() - 1;
    // The search starts at 1 because row 0 is the header. The appended row comes last, so an
    // earlier row at the same address wins.
    for (int r = 1; r < cells.rowCount(); ++r)
        if (equalsNoCase(cells.cell(r, colADDR), fields.address)) {
            opened.topRow = r;
            break;
        }
    return opened;
}

Status addRowToLinkedDefinition(const std::filesystem::path& defFile,
                                const ExplorerFields& fields) {
    DefFile def;
    if (const Status loaded = loadExisting(def, defFile); !loaded)
        return loaded;
    TextGrid& cells = def.cells();
    cells.appendRow();
    const int row = cells.rowCount() - 1;
    // The number is the new row's index: if the grid had 12 rows including the header, the new row
    // is 12 and is named "_new_item_12". yscaling takes precedence over xscaling.
    const std::string number = std::to_string(row);
    std::string name = "_new_item_" + number;
    if (fields.yscaling)
        name = "y_00_" + number;
    else if (fields.xscaling)
        name = "x_00_" + number;
    cells.setCell(row, colNAME, name);
    cells.setCell(row, colADDR, toUpper(fields.address));
    writeShape(cells, row, fields);
    // A column count below 1 leaves TYPE as appendRow made it.
    const long cols = scanInt(fields.cols);
    if (cols == 1)
        cells.setCell(row, colTYPE, std::string(kTypeScalar));
    else if (cols == 2)
        cells.setCell(row, colTYPE, std::string(kTypeFunction));
    else if (cols >= 3)
        cells.setCell(row, colTYPE, std::string(kTypeTable));
    cells.setCell(row, colXMULT, "1");
    cells.setCell(row, colYMULT, "1");
    // Rows added here get LEVEL 5, while unknown-tag rows get 1.
    cells.setCell(row, colLEVEL, "5");
    return sortAndSave(def, defFile);
}

Result<bool> updateDefinitionRow(const std::filesystem::path& defFile, const std::string& tagName,
                                 const ExplorerFields& fields) {
    DefFile def;
    if (const Status loaded = loadExisting(def, defFile); !loaded)
        return loaded;
    // Row 0 is the header, so 0 means the name was not found; false is then returned and nothing
    // is saved.
    const int row = def.FindTagByName(toLower(tagName));
    if (row == 0)
        return false;
    // Unlike addRowToLinkedDefinition, the address is written as typed and is not uppercased.
    def.cells().setCell(row, colADDR, fields.address);
    writeShape(def.cells(), row, fields);
    if (const Status saved = sortAndSave(def, defFile); !saved)
        return saved;
    return true;
}

} // namespace calvane::explorer
