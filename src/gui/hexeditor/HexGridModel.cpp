/*
 * Presents a HexGrid as a Qt table. Row 0 and column 0 carry the header and offset texts, and
 * every other cell is a byte. Byte colours are layered from three sources: the sorted offsets that
 * differ from a compared file, the tag table's colours and the search pattern's highlight. Whole
 * replacements of grid, tags or differences go through a model reset. Edits and pattern changes
 * emit dataChanged over just the affected rows.
 */
#include "HexGridModel.h"

#include "platform/AnsiText.h"

#include <QFont>
#include <QGuiApplication>
#include <QPalette>
#include <algorithm>

namespace calvane {

namespace {
QString latin1(std::string_view text) {
    // Latin-1 maps each char of the byte text to one QChar unchanged.
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}
} // namespace

HexGridModel::HexGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void HexGridModel::setContents(HexGrid grid, HexTagTable tags) {
    beginResetModel();
    m_grid = std::move(grid);
    m_tags = std::move(tags);
    endResetModel();
}

void HexGridModel::setSearchPattern(std::string pattern) {
    // An unchanged pattern causes no repaint.
    if (pattern == m_pattern)
        return;
    m_pattern = std::move(pattern);
    // Only the colour roles of the byte area are refreshed. A grid with just a header row has
    // nothing to repaint.
    if (m_grid.rowCount() > 1)
        emit dataChanged(index(1, 1), index(m_grid.rowCount() - 1, kHexBytesPerRow),
                         {Qt::BackgroundRole, Qt::ForegroundRole});
}

void HexGridModel::bytesChanged(std::size_t first, std::size_t last) {
    if (m_grid.cellCount() == 0 || first > last)
        return;
    // A highlight starts up to (cells in the pattern − 1) cells earlier; a tooltip's word
    // reads the cell after its own.
    const std::size_t reach = std::max<std::size_t>(1, m_pattern.size() / 2);
    first = first >= reach ? first - reach : 0;
    // last is clamped to the final cell so the bottom row stays inside the grid.
    last = std::min(last, m_grid.cellCount() - 1);
    const int top = static_cast<int>(first / kHexBytesPerRow) + 1;
    const int bottom = static_cast<int>(last / kHexBytesPerRow) + 1;
    // Whole rows from top to bottom are refreshed across all byte columns.
    emit dataChanged(index(top, 1), index(bottom, kHexBytesPerRow));
}

int HexGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_grid.rowCount();
}

int HexGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kHexColumns;
}

void HexGridModel::setDifferences(std::vector<std::size_t> offsets) {
    beginResetModel();
    // binary_search in differs needs these offsets to be in ascending order.
    m_differences = std::move(offsets);
    endResetModel();
}

bool HexGridModel::differs(int row, int col) const {
    // An empty difference list, or a header or offset cell, never counts as differing.
    if (m_differences.empty() || !HexGrid::isByteCell(row, col))
        return false;
    const auto index = m_grid.cellIndex(row, col);
    return index && std::binary_search(m_differences.begin(), m_differences.end(), *index);
}

bool HexGridModel::isMarked(int row, int col) const {
    return m_tags.cellColour(m_grid, row, col).has_value() ||
           isSearchHighlighted(m_grid, row, col, m_pattern);
}

QVariant HexGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const int row = index.row();
    const int col = index.column();
    const bool byteCell = HexGrid::isByteCell(row, col);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (byteCell)
            return latin1(m_grid.byteText(*m_grid.cellIndex(row, col)));
        return QString::fromStdString(m_grid.cellText(row, col));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignCenter);
    case Qt::FontRole:
        // Header and offset cells are bold but not underlined. A differing byte is bold and
        // underlined.
        if (!byteCell || differs(row, col)) {
            QFont bold;
            bold.setBold(true);
            // A differing byte shows by its shape as well as its colour.
            bold.setUnderline(byteCell);
            return bold;
        }
        return {};
    case Qt::BackgroundRole:
        if (!byteCell)
            return QGuiApplication::palette().color(QPalette::Button);
        // A difference from the compared bin paints over tag colours, tag colours over the
        // search highlight.
        if (differs(row, col))
            return kDifferenceFill;
        if (const auto rgb = m_tags.cellColour(m_grid, row, col))
            return QColor::fromRgb(static_cast<QRgb>(*rgb));
        if (isSearchHighlighted(m_grid, row, col, m_pattern))
            return kHighlightFill;
        return {};
    case Qt::ForegroundRole:
        // The marked-text colour goes with both the tag and the search fills, but not with the
        // difference fill alone.
        if (byteCell && isMarked(row, col))
            return kMarkedText;
        return {};
    case Qt::ToolTipRole:
        if (byteCell)
            return fromAnsi(hexTooltip(m_grid, m_tags, row, col)); // tag names
        return {};
    default:
        return {};
    }
}

QVariant HexGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The view's headers show the texts of the model's row 0 and column 0, which hideFixedCells
    // hides in the grid.
    if (orientation == Qt::Horizontal)
        return QString::fromStdString(m_grid.cellText(0, section));
    return QString::fromStdString(m_grid.cellText(section, 0));
}

bool HexGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    // The grid decides whether the typed text is accepted. A rejected text changes nothing and
    // reports false.
    if (!m_grid.setCellText(index.row(), index.column(), value.toString().toStdString()))
        return false;
    const std::size_t cell = *m_grid.cellIndex(index.row(), index.column());
    // Going through bytesChanged also repaints earlier cells whose search highlight may start
    // before this cell.
    bytesChanged(cell, cell);
    return true;
}

Qt::ItemFlags HexGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Header and offset cells cannot be selected, so selections and pastes cover only bytes.
    if (!HexGrid::isByteCell(index.row(), index.column()))
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

} // namespace calvane
