#pragma once

#include "widgets/RealCellDelegate.h"

#include <QString>
#include <functional>
#include <optional>

namespace calvane {

// The value grid's cells while a data editor compares its bin with another: a cell whose
// bytes differ is drawn with a frame and a mark in its top-right corner (a shape, so it
// shows without telling colours apart), and its tool tip says the other bin's value and the
// difference. Editing stays RealCellDelegate's.
class CompareCellDelegate : public RealCellDelegate {
    Q_OBJECT
public:
    // The tool tip of a differing cell at (row, col), or none when the cell does not differ.
    using Difference = std::function<std::optional<QString>(int row, int col)>;
    CompareCellDelegate(Refused refused, Difference difference, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    static inline const QColor kMarkColour = QColor(200, 0, 120);

private:
    Difference m_difference;
};

} // namespace calvane
