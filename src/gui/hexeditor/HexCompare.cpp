/*
 * Adds compare actions to the hex grid's popup and keeps the differing offsets in the grid model,
 * which both highlights them and serves as the comparing state: the step actions are enabled only
 * while that list is non-empty. A compare reads the other file, diffs it against the bytes as
 * opened, and jumps to the first difference. Stepping moves the grid's current cell to the next or
 * previous differing offset, wrapping at either end. F7 and Shift+F7 are caught by an event filter
 * on the grid view.
 */
#include "HexCompare.h"

#include "HexEditorWindow.h"
#include "HexGridModel.h"
#include "gui/AppContext.h"
#include "widgets/GridView.h"

#include "compare/FileDifferences.h"
#include "util/FileIO.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <algorithm>

namespace calvane {

HexCompare::HexCompare(HexEditorWindow& window, AppContext& context)
    : QObject(&window), m_window(window), m_context(context) {
    QMenu* popup = window.gridPopup();
    popup->addSeparator();
    // Each slot is connected with this object as its context, so the actions stop calling it once
    // it is destroyed.
    auto add = [&](const QString& caption, const char* name, auto slot) {
        QAction* action = popup->addAction(caption, this, slot);
        action->setObjectName(QLatin1String(name));
        return action;
    };
    add(tr("Compare With..."), "compare_with", [this] { askForOtherBin(); });
    m_whileComparing << add(tr("Next Difference\tF7"), "compare_next", [this] { step(1); })
                     << add(tr("Previous Difference\tShift+F7"), "compare_previous",
                            [this] { step(-1); })
                     << add(tr("Stop Compare"), "compare_stop", [this] { stop(); });
    // No differences are set yet, so the three step and stop actions start disabled.
    enableActions();
    window.gridView()->installEventFilter(this);
}

void HexCompare::enableActions() {
    const bool comparing = !m_window.model()->differences().empty();
    for (QAction* action : m_whileComparing)
        action->setEnabled(comparing);
}

void HexCompare::askForOtherBin() {
    const QString path = m_context.dialogs.openFile(
        &m_window, tr("Compare with"), QStringLiteral("Binary Files|*.BIN|All Files|*.*"),
        m_context.folder.bins(), QString());
    if (!path.isEmpty())
        compareWith(path);
}

bool HexCompare::compareWith(const QString& otherPath) {
    // The file as it was opened: typed cells are not written yet.
    const Bytes& mine = m_window.model()->grid().openedBytes();
    const auto other = readFileBytes(otherPath.toStdString());
    if (!other) {
        m_context.dialogs.message(&m_window, tr("Compare"),
                                  QString::fromStdString(other.message()));
        return false;
    }
    // step's binary searches rely on these offsets being in ascending order.
    m_window.model()->setDifferences(differingFileOffsets(mine, *other));
    enableActions();
    if (m_window.model()->differences().empty())
        m_context.dialogs.message(&m_window, tr("Compare"),
                                  tr("No byte differs from %1.").arg(otherPath));
    else
        step(1);
    return true;
}

void HexCompare::stop() {
    m_window.model()->setDifferences({});
    enableActions();
}

bool HexCompare::step(int direction) {
    const std::vector<std::size_t>& offsets = m_window.model()->differences();
    if (offsets.empty())
        return false;
    GridView* view = m_window.gridView();
    const QModelIndex current = view->currentIndex();
    // Row 0 and column 0 hold no bytes: byte cells are rows from 1 and columns 1 through
    // kHexBytesPerRow, and any other cell counts as no position.
    const bool onByte = current.isValid() && current.row() >= 1 && current.column() >= 1 &&
                        current.column() <= kHexBytesPerRow;
    std::size_t target;
    if (!onByte) {
        // Without a byte position, forward starts at the first difference and backward at the
        // last.
        target = direction > 0 ? offsets.front() : offsets.back();
    } else {
        // Cell to offset: if kHexBytesPerRow were 16, row 3 column 5 would give (3-1)*16 + (5-1) =
        // 36.
        const auto at = static_cast<std::size_t>(current.row() - 1) * kHexBytesPerRow +
                        static_cast<std::size_t>(current.column() - 1);
        if (direction > 0) {
            // upper_bound skips the current offset itself, so F7 on a difference moves on; past
            // the last it wraps to the first.
            const auto next = std::upper_bound(offsets.begin(), offsets.end(), at);
            target = next == offsets.end() ? offsets.front() : *next;
        } else {
            // The element before lower_bound is the last offset strictly below the current one,
            // wrapping to the last at the start. With offsets {4, 9, 20} and the cursor at 9,
            // forward gives 20 and back gives 4.
            const auto next = std::lower_bound(offsets.begin(), offsets.end(), at);
            target = next == offsets.begin() ? offsets.back() : *(next - 1);
        }
    }
    // Offset back to cell with 16 per row: 36 gives row 36/16+1 = 3 and column 36%16+1 = 5.
    const QModelIndex cell =
        m_window.model()->index(static_cast<int>(target / kHexBytesPerRow) + 1,
                                static_cast<int>(target % kHexBytesPerRow) + 1);
    view->setCurrentIndex(cell);
    view->scrollTo(cell);
    return true;
}

bool HexCompare::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // With no differences F7 passes on to the view untouched.
        if (key->key() == Qt::Key_F7 && !m_window.model()->differences().empty()) {
            step(key->modifiers() & Qt::ShiftModifier ? -1 : 1);
            // Consumed, so the grid view does not act on the key as well.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace calvane
