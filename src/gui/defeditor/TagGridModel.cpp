/*
 * Turns every edit a view makes into a QUndoStack command. A command writes its cell through
 * applyCell, which calls the base setData directly and so records nothing itself. QUndoStack::push
 * runs the command's redo at once, so pushing is what applies the edit.
 */
#include "TagGridModel.h"

#include <QUndoCommand>
#include <QUndoStack>

namespace calvane {

namespace {

class CellEditCommand : public QUndoCommand {
public:
    // The row and column are kept as plain positions and stay right only while rows keep their
    // places.
    CellEditCommand(TagGridModel& model, int row, int col, QString before, QString after)
        : QUndoCommand(QStringLiteral("Edit cell")), m_model(model), m_row(row), m_col(col),
          m_before(std::move(before)), m_after(std::move(after)) {}

    void undo() override { m_model.applyCell(m_row, m_col, m_before); }
    void redo() override { m_model.applyCell(m_row, m_col, m_after); }

private:
    TagGridModel& m_model;
    int m_row;
    int m_col;
    QString m_before;
    QString m_after;
};

} // namespace

TagGridModel::TagGridModel(TextGrid& grid, QUndoStack& history, QObject* parent)
    : TextGridModel(grid, parent), m_history(history) {}

bool TagGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const QString before = cellText(index.row(), index.column());
    const QString after = value.toString();
    // Writing the same text back records no command but still reports success.
    if (before == after)
        return true;
    // push calls redo, and redo writes `after` through applyCell.
    m_history.push(new CellEditCommand(*this, index.row(), index.column(), before, after));
    return true;
}

void TagGridModel::applyCell(int row, int col, const QString& text) {
    TextGridModel::setData(index(row, col), text, Qt::EditRole);
}

void TagGridModel::cellsChanged(const GridRect& rect) {
    // An empty rectangle, where right < left or bottom < top, sends no signal.
    if (rect.right < rect.left || rect.bottom < rect.top)
        return;
    emit dataChanged(index(rect.top, rect.left), index(rect.bottom, rect.right));
}

} // namespace calvane
