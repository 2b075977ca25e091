/*
 * Lets a view show a TextGrid without copying it. Each call reads cells straight from the grid,
 * converting the grid's bytes to text by the chosen encoding, and setData writes back the reverse
 * conversion. Because the model keeps no copy of its own, any change made to the grid elsewhere
 * must be followed by reload().
 */
#include "TextGridModel.h"

#include "platform/AnsiText.h"

#include <QFont>

namespace calvane {

TextGridModel::TextGridModel(TextGrid& grid, QObject* parent)
    : QAbstractTableModel(parent), m_grid(grid) {}

void TextGridModel::reload() {
    // An empty reset pair makes the view forget every row, column and index it held and read the
    // grid anew.
    beginResetModel();
    endResetModel();
}

int TextGridModel::rowCount(const QModelIndex& parent) const {
    // A valid parent means a child of a cell, and a table has none, so only the root reports the
    // grid's size.
    return parent.isValid() ? 0 : m_grid.rowCount();
}

int TextGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_grid.colCount();
}

QString TextGridModel::cellText(int row, int col) const {
    const std::string& bytes = m_grid.cell(row, col);
    return m_encoding == Encoding::Ansi ? fromAnsi(bytes) : QString::fromStdString(bytes);
}

std::string TextGridModel::cellBytes(const QString& text) const {
    return m_encoding == Encoding::Ansi ? toAnsi(text) : text.toStdString();
}

bool TextGridModel::isFixed(int row, int col) const {
    return row < m_grid.fixedRows() || col < m_grid.fixedCols();
}

QVariant TextGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const int row = index.row();
    const int col = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return cellText(row, col);
    case Qt::FontRole:
        // The fixed test comes before the colour rule, so a fixed cell is always grey, whatever
        // the rule returns.
        if (isFixed(row, col)) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::BackgroundRole:
        if (isFixed(row, col))
            return QColor(Qt::lightGray);
        if (m_colour)
            if (auto colour = m_colour(row, col))
                return *colour;
        return {};
    default:
        return {};
    }
}

bool TextGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Fixed cells are refused here even when flags() would not offer them for editing, so a direct
    // setData call cannot overwrite a title.
    if (!index.isValid() || role != Qt::EditRole || isFixed(index.row(), index.column()))
        return false;
    // Read before the write, so cellEdited() can carry the old text. Listeners get dataChanged()
    // first, then cellEdited().
    const QString previous = cellText(index.row(), index.column());
    m_grid.setCell(index.row(), index.column(), cellBytes(value.toString()));
    emit dataChanged(index, index);
    emit cellEdited(index.row(), index.column(), previous);
    return true;
}

QVariant TextGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // With no fixed rows, or a section outside row 0, the default header, a plain number, is used
    // instead.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && m_grid.fixedRows() > 0 &&
        m_grid.inside(0, section))
        return cellText(0, section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags TextGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_editable && !isFixed(index.row(), index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

} // namespace calvane
