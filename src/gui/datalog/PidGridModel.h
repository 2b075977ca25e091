#pragma once

#include "widgets/TextGridModel.h"

namespace calvane {

// The PID list as the grid `pidgrid` shows it: the columns LOG, ISJ2190, ISJ1979 and ISBITMAP
// are check boxes ("Y" ticked, anything else not) without text; every other cell is text.
// Rows are numbered from 1 below the column names.
class PidGridModel : public TextGridModel {
    Q_OBJECT
public:
    explicit PidGridModel(TextGrid& grid, QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    // Qt::CheckStateRole writes "Y" or "N"; other roles as for any text cell.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    bool isChecked(int row, int col) const;

private:
    const TextGrid& m_pid;
};

} // namespace calvane
