#pragma once

#include "widgets/GridView.h"

namespace calvane {

// The PID list's grid: Insert and Delete ask for a row to be added or the selected rows to be
// removed, and a row is dragged by its number at the left to another place.
class PidGridView : public GridView {
    Q_OBJECT
public:
    explicit PidGridView(QWidget* parent = nullptr);

signals:
    void insertPressed();
    void deletePressed();
    // A row was dragged from one grid row to another (both below the column names).
    void rowDragged(int from, int to);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void sectionMoved(int logical, int oldVisual, int newVisual);
};

} // namespace calvane
