#pragma once

#include "widgets/TextGridModel.h"

namespace calvane {

// The data grid of the datalog window: read-only text cells whose rows a running log rewrites
// one at a time.
class LogGridModel : public TextGridModel {
public:
    using TextGridModel::TextGridModel;

    // Row `row` of the grid holds new texts.
    void rowChanged(int row) {
        if (row >= 0 && row < rowCount() && columnCount() > 0)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1), {Qt::DisplayRole});
    }

    // Rows are numbered as the grid counts them: the titles in the header are row 0, the
    // latest values row 1.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Vertical && role == Qt::DisplayRole)
            return section;
        return TextGridModel::headerData(section, orientation, role);
    }
};

} // namespace calvane
