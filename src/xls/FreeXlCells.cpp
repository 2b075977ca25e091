/*
 * Turns workbook bytes into plain cell texts through FreeXL, which only opens files by path.
 * ScratchFile writes the bytes to a fresh temporary file, and readCellTexts opens it and walks
 * every sheet cell by cell, converting each value with cellText. The file is deleted when the
 * ScratchFile goes out of scope. Any FreeXL error ends the read with a failure naming the step and
 * FreeXL's code.
 */
#include "FreeXlCells.h"

#include "NumberText.h"
#include "util/Format.h"

#include <freexl.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace calvane::xls {

namespace {

// Deleter for the FreeXL handle, so every return path after opening closes it.
struct Close {
    void operator()(const void* handle) const { freexl_close(handle); }
};

Status freexlFailure(const char* step, int code) {
    return Status::failure(strprintf("cannot be read (FreeXL: %s, error %d)", step, code));
}

// Integers print in full and doubles in the spreadsheet's General form, while every kind FreeXL
// hands over as text is taken as is. A null text, or any other kind such as an empty cell, becomes
// an empty string.
std::string cellText(const FreeXL_CellValue& value) {
    switch (value.type) {
    case FREEXL_CELL_INT:
        return std::to_string(value.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return numberText(value.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return value.value.text_value ? value.value.text_value : "";
    default:
        return "";
    }
}

// A file only this process knows, removed with the object.
class ScratchFile {
public:
    Status create(std::span<const std::uint8_t> bytes) {
        std::error_code ec;
        std::string name =
            (std::filesystem::temp_directory_path(ec) / "calvane-xls-XXXXXX").string();
        // mkstemp replaces the XXXXXX with a unique suffix and creates the file exclusively, so an
        // existing file is never reused.
        const int fd = mkstemp(name.data());
        if (fd < 0)
            return Status::failure("cannot be read: no temporary file for FreeXL");
        // The path is kept before writing, so the destructor removes the file even when a write
        // fails.
        m_path = name;
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            // A write interrupted by a signal is retried, and partial writes continue where they
            // stopped. A write of zero bytes counts as a failure, so the loop cannot spin.
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                ::close(fd);
                return Status::failure("cannot be read: the temporary file for FreeXL failed");
            }
            done += std::size_t(n);
        }
        ::close(fd);
        return Status::success();
    }
    ~ScratchFile() {
        if (!m_path.empty())
            ::unlink(m_path.c_str());
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

} // namespace

Result<std::vector<CellTexts>> readCellTexts(std::span<const std::uint8_t> compoundFile) {
    ScratchFile file;
    if (Status created = file.create(compoundFile); !created)
        return created;
    const void* raw = nullptr;
    const int opened = freexl_open(file.path().c_str(), &raw);
    // Declared after the ScratchFile, the handle is destroyed first, so FreeXL closes the file
    // before it is unlinked.
    std::unique_ptr<const void, Close> handle(raw);
    // FreeXL can give up on a record and still answer OK, without a handle.
    if (opened != FREEXL_OK || raw == nullptr)
        return freexlFailure("open", opened);
    unsigned int sheetCount = 0;
    if (const int code = freexl_get_info(raw, FREEXL_BIFF_SHEET_COUNT, &sheetCount);
        code != FREEXL_OK)
        return freexlFailure("sheet count", code);
    std::vector<CellTexts> sheets;
    for (unsigned int s = 0; s < sheetCount; ++s) {
        unsigned int rows = 0;
        unsigned short cols = 0;
        if (const int code = freexl_select_active_worksheet(raw, static_cast<unsigned short>(s));
            code != FREEXL_OK)
            return freexlFailure("select sheet", code);
        if (const int code = freexl_worksheet_dimensions(raw, &rows, &cols); code != FREEXL_OK)
            return freexlFailure("sheet size", code);
        // Each sheet becomes a table of the rows and columns FreeXL reports, so a sheet with no
        // rows gives an empty table.
        CellTexts texts(rows, std::vector<std::string>(cols));
        for (unsigned int r = 0; r < rows; ++r)
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue value;
                if (const int code = freexl_get_cell_value(raw, r, c, &value); code != FREEXL_OK)
                    return freexlFailure("cell", code);
                texts[r][c] = cellText(value);
            }
        sheets.push_back(std::move(texts));
    }
    return sheets;
}

} // namespace calvane::xls
