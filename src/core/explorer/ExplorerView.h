#pragma once

// LOAD: the image at `address` as a typed table, with everything the window needs to paint it.

#include "explorer/ExplorerFields.h"
#include "grid/TextGrid.h"

#include <optional>
#include <string>
#include <vector>

namespace calvane::explorer {

struct ExplorerView {
    // (rows + 1) × (cols + 1) with one fixed row and column: row 0 holds each column's byte
    // offset in hex, column 0 each row's address as four hex digits, the rest the values.
    TextGrid grid;
    // The start address after the pull-back that keeps the table inside the image.
    std::uint32_t start = 0;
    // Rows and columns shown: the fields' counts, except that rows the image cannot fill are
    // not made (see loadView).
    int rows = 0;
    int cols = 0;
    int elementSize = 1;
    // Two columns: X and Y of a function, Y with its own binary point and signedness.
    bool functionMode = false;
    // The caption of the binary point label: "X,Y BP" in function mode, else "BP".
    std::string bpLabel;
    // Width of each grid column in pixels, left to right.
    std::vector<int> columnWidths;
    // Cells painted on yellow (shown value -1, 255 or 32767), row-major over the whole grid.
    std::vector<bool> yellow;

    bool isYellow(int row, int col) const;
    // The grid's outer size for a given grid line width: 25 plus every column and line
    // across, (line + 25) × (rows + 1) down.
    int gridWidth(int gridLineWidth = 1) const;
    int gridHeight(int gridLineWidth = 1) const;
};

// LOAD. Reads only inside the image: the start is pulled back so that rows × cols × 2 bytes
// fit (never below 0), and cells whose element lies past the end stay empty. A table larger
// than the image (rows and cols go up to 32767 each) is cut to the rows the image can fill,
// so no request allocates more cells than the image has elements plus one row.
ExplorerView loadView(ImageBytes image, const ExplorerFields& fields);

// The mouse wheel: `address` moved by `steps` elements of `data_type` (positive forward,
// wheel down), not below 0, as four or more hex digits.
std::string wheelAddress(const ExplorerFields& fields, int steps);

// The address of a clicked data cell as four or more hex digits; none for a header cell or a
// cell outside the view.
std::optional<std::string> cellAddress(const ExplorerView& view, int row, int col);

} // namespace calvane::explorer
