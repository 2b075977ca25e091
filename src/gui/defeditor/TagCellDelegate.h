#pragma once

#include "grid/TextGrid.h"

#include <QStringList>
#include <QStyledItemDelegate>

namespace calvane {

// The drop-down cell editors of the tag grid. A pick is stored as the code the column
// holds: "1"/"2" for SIZE, "0"/"1" for the signs, the picked tag's ADDR for the labels.
class TagCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TagCellDelegate(const TextGrid& grid, QObject* parent = nullptr);

    // The choices offered in a column; empty for free-text columns.
    QStringList choices(int column) const;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    // The choice that a stored text stands for, or an empty text.
    QString choiceFor(int column, const QString& stored) const;
    std::string storedFor(int column, const QString& choice) const;

    const TextGrid& m_grid;
};

} // namespace calvane
