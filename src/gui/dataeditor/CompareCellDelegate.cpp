/*
 * Draws the comparison mark over a value cell and answers its tool tip, both from the Difference
 * callback: a cell counts as differing exactly when the callback returns a value.
 */
#include "CompareCellDelegate.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace calvane {

CompareCellDelegate::CompareCellDelegate(Refused refused, Difference difference, QObject* parent)
    : RealCellDelegate(std::move(refused), parent), m_difference(std::move(difference)) {}

void CompareCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    // The ordinary cell is painted first so the frame and corner mark lie over it; with no
    // callback nothing extra is drawn.
    RealCellDelegate::paint(painter, option, index);
    if (!m_difference || !m_difference(index.row(), index.column()))
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    // The inset keeps the 2-pixel frame within the cell.
    const QRect cell = option.rect.adjusted(1, 1, -2, -2);
    painter->setPen(QPen(kMarkColour, 2));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(cell);
    // The corner triangle's legs are 8 pixels, or half the smaller side of a small cell: a 10×12
    // cell gives 5.
    const int corner = std::min(8, std::min(cell.width(), cell.height()) / 2);
    QPainterPath mark;
    mark.moveTo(cell.topRight());
    mark.lineTo(cell.topRight() - QPoint(corner, 0));
    mark.lineTo(cell.topRight() + QPoint(0, corner));
    mark.closeSubpath();
    painter->fillPath(mark, kMarkColour);
    painter->restore();
}

bool CompareCellDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                    const QStyleOptionViewItem& option, const QModelIndex& index) {
    // Only tool-tip events on a valid, differing cell are handled here; every other event, and
    // every cell that does not differ, goes to the base delegate.
    if (event->type() == QEvent::ToolTip && m_difference && index.isValid())
        if (const auto tip = m_difference(index.row(), index.column())) {
            QToolTip::showText(event->globalPos(), *tip, view);
            return true;
        }
    return RealCellDelegate::helpEvent(event, view, option, index);
}

} // namespace calvane
