/*
 * Computes the bounding rectangle of a view's selection by folding each selected range into one
 * rectangle, falling back to the current cell when no range exists, and returning the empty {0, 0,
 * -1, -1} when neither exists.
 */
#include "ViewSelection.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

#include <algorithm>

namespace calvane {

GridRect viewSelection(const QAbstractItemView& view) {
    GridRect rect{0, 0, -1, -1};
    bool any = false;
    // Takes top, left, bottom, right but builds GridRect as left, top, right, bottom; the first
    // range replaces the placeholder, later ones only widen it, so (1,1)-(2,2) then (5,0)-(5,1)
    // give left 0, top 1, right 2, bottom 5.
    const auto merge = [&](int top, int left, int bottom, int right) {
        if (!any) {
            rect = GridRect{left, top, right, bottom};
            any = true;
            return;
        }
        rect.left = std::min(rect.left, left);
        rect.top = std::min(rect.top, top);
        rect.right = std::max(rect.right, right);
        rect.bottom = std::max(rect.bottom, bottom);
    };
    if (view.selectionModel())
        for (const QItemSelectionRange& range : view.selectionModel()->selection())
            merge(range.top(), range.left(), range.bottom(), range.right());
    if (!any) {
        const QModelIndex current = view.currentIndex();
        if (current.isValid())
            merge(current.row(), current.column(), current.row(), current.column());
    }
    return rect;
}

} // namespace calvane
