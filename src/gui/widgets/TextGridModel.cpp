#include "TextGridModel.h"

#include <QFont>

namespace calvane {

TextGridModel::TextGridModel(TextGrid& grid, QObject* parent)
    : QAbstractTableModel(parent), m_grid(grid) {}

void TextGridModel::reload() {
    beginResetModel();
    endResetModel();
}

int TextGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_grid.rowCount();
}

int TextGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_grid.colCount();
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
        return QString::fromStdString(m_grid.cell(row, col));
    case Qt::FontRole:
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
    if (!index.isValid() || role != Qt::EditRole || isFixed(index.row(), index.column()))
        return false;
    const QString previous = QString::fromStdString(m_grid.cell(index.row(), index.column()));
    m_grid.setCell(index.row(), index.column(), value.toString().toStdString());
    emit dataChanged(index, index);
    emit cellEdited(index.row(), index.column(), previous);
    return true;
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
