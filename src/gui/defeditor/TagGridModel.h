#pragma once

#include "widgets/TextGridModel.h"

class QUndoStack;

namespace calvane {

// The tag grid of the definition editor: every edit made through the model becomes one
// command of the undo history; changes made by the window's own commands do not.
class TagGridModel : public TextGridModel {
    Q_OBJECT
public:
    TagGridModel(TextGrid& grid, QUndoStack& history, QObject* parent = nullptr);

    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // Writes a cell without recording it (the undo commands themselves use this).
    void applyCell(int row, int col, const QString& text);
    // Tells the views that the cells of the rectangle changed outside the model.
    void cellsChanged(const GridRect& rect);

private:
    QUndoStack& m_history;
};

} // namespace calvane
