#pragma once

#include "widgets/TextGridModel.h"

namespace calvane {

class CommandTable;

// The programmer command table in a view: UTF-8 cell texts, rows whose USE_DEVICE is not
// "YES" in a grey font, and the comment of every USE_DEVICE cell as its tool tip. Row 0 is
// the header row, shown in the view's own header.
class CommandTableModel : public TextGridModel {
    Q_OBJECT
public:
    explicit CommandTableModel(CommandTable& table, QObject* parent = nullptr);

    CommandTable& table() { return m_table; }

    QVariant data(const QModelIndex& index, int role) const override;
    // A USE_DEVICE edit repaints its whole row: the row's font colour follows that cell.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    // After cells of the table were written outside the model (cut, paste).
    void cellsChanged(const GridRect& rect);
    // The header row is fixed, so the cell editors never reach it: its own editor does.
    void setHeaderText(int column, const QString& text);

private:
    CommandTable& m_table;
};

} // namespace calvane
