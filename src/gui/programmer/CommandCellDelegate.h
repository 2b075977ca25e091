#pragma once

#include <QStyledItemDelegate>

namespace calvane {

class CommandGroupModel;
class CommandTable;

// The cell editors of the command table, chosen when editing starts: an editable drop-down
// list where the cell offers choices (the list of the DEVICE and TYPE cells follows the row's
// other cells as they are then), a plain text editor elsewhere. A typed text is kept as typed,
// whether or not the list holds it.
class CommandCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    CommandCellDelegate(const CommandTable& table, const CommandGroupModel& rows,
                        QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

private:
    const CommandTable& m_table;
    const CommandGroupModel& m_rows;
};

} // namespace calvane
