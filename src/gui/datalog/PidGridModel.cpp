/*
 * Shows a TextGrid with its check columns drawn as check boxes. data() derives the check state
 * from whether the cell text equals kTicked and hides that text. setData() turns a check state
 * back into kTicked or kUnticked text, written through the base model. flags() makes those cells
 * checkable instead of editable. Row 0 holds the column names and is excluded from all of this.
 * m_pid refers to the same grid the base model was given and is used to read cells directly.
 */
#include "PidGridModel.h"

#include "datalog/PidList.h"

namespace calvane {

using namespace datalog;

PidGridModel::PidGridModel(TextGrid& grid, QObject* parent)
    : TextGridModel(grid, parent), m_pid(grid) {}

bool PidGridModel::isChecked(int row, int col) const {
    // An exact match is required, so any other text, empty included, reads as unticked.
    return m_pid.cell(row, col) == kTicked;
}

QVariant PidGridModel::data(const QModelIndex& index, int role) const {
    // Invalid indexes, row 0 and text columns behave as ordinary text cells.
    if (!index.isValid() || index.row() == 0 || !isCheckColumn(index.column()))
        return TextGridModel::data(index, role);
    switch (role) {
    case Qt::CheckStateRole:
        return isChecked(index.row(), index.column()) ? Qt::Checked : Qt::Unchecked;
    case Qt::DisplayRole:
        // The box says it; "Y" beside it would say it twice.
        return {};
    default:
        return TextGridModel::data(index, role);
    }
}

bool PidGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole)
        return TextGridModel::setData(index, value, role);
    // A check state aimed at row 0 or at a text column is refused.
    if (!index.isValid() || index.row() == 0 || !isCheckColumn(index.column()))
        return false;
    const bool ticked = value.value<Qt::CheckState>() == Qt::Checked;
    // The check state is stored as the cell's text, through the base model's normal edit path.
    return TextGridModel::setData(index, QString::fromLatin1(ticked ? kTicked : kUnticked),
                                  Qt::EditRole);
}

Qt::ItemFlags PidGridModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = TextGridModel::flags(index);
    // Removing ItemIsEditable keeps a text editor from opening on a check cell; the delegate
    // toggles it instead.
    if (index.isValid() && index.row() > 0 && isCheckColumn(index.column()))
        f = (f & ~Qt::ItemIsEditable) | Qt::ItemIsUserCheckable;
    return f;
}

QVariant PidGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Row 0 holds the column names and is shown in the header across the top.
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return section;
    return TextGridModel::headerData(section, orientation, role);
}

} // namespace calvane
