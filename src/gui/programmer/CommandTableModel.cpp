#include "CommandTableModel.h"

#include "devices/CommandTable.h"

#include <QColor>

namespace calvane {

CommandTableModel::CommandTableModel(CommandTable& table, QObject* parent)
    : TextGridModel(table.grid(), parent), m_table(table) {
    // Device names, types and notes are the user's own text; the file keeps them as UTF-8.
    setEncoding(Encoding::Utf8);
}

QVariant CommandTableModel::data(const QModelIndex& index, int role) const {
    if (index.isValid() && index.row() > 0) {
        if (role == Qt::ForegroundRole && m_table.greyRow(index.row()))
            return QColor(Qt::gray);
        if (role == Qt::ToolTipRole && index.column() == kUseDeviceCol)
            return QString::fromLatin1(kUseDeviceComment);
    }
    return TextGridModel::data(index, role);
}

bool CommandTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!TextGridModel::setData(index, value, role))
        return false;
    if (index.column() == kUseDeviceCol)
        emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return true;
}

void CommandTableModel::cellsChanged(const GridRect& rect) {
    if (rect.bottom < rect.top || rect.right < rect.left)
        return;
    // The font colour of a row follows its USE_DEVICE cell: whole rows are repainted.
    emit dataChanged(index(rect.top, 0), index(rect.bottom, columnCount() - 1));
}

void CommandTableModel::setHeaderText(int column, const QString& text) {
    if (!m_table.grid().inside(0, column))
        return;
    m_table.grid().setCell(0, column, text.toStdString());
    emit headerDataChanged(Qt::Horizontal, column, column);
}

} // namespace calvane
