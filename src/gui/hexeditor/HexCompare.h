#pragma once

#include <QObject>
#include <QString>

class QAction;

namespace calvane {

struct AppContext;
class HexEditorWindow;

// A hex editor's file compared with another bin: the grid popup's "Compare With..." asks for
// it, both are read into the slot layout as a data editor reads them, and the bytes of this
// file that differ are highlighted (HexGridModel::setDifferences). "Next Difference" (F7) and
// "Previous Difference" (Shift+F7) select the next differing byte after or before the current
// cell, wrapping; "Stop Compare" clears the highlight.
class HexCompare : public QObject {
    Q_OBJECT
public:
    HexCompare(HexEditorWindow& window, AppContext& context);

    // False, with the reason told, when either file cannot be read.
    bool compareWith(const QString& otherPath);
    void stop();
    // Selects the next (+1) or previous (-1) differing byte; false when there is none.
    bool step(int direction);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void askForOtherBin();
    void enableActions();

    HexEditorWindow& m_window;
    AppContext& m_context;
    QList<QAction*> m_whileComparing;
};

} // namespace calvane
