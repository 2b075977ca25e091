#pragma once

#include "grid/TextGrid.h"

class QAbstractItemView;

namespace calvane {

// The rectangle around a view's selected cells, or around its current cell when nothing is
// selected; {0, 0, -1, -1} (empty) when there is neither.
GridRect viewSelection(const QAbstractItemView& view);

} // namespace calvane
