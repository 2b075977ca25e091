#pragma once

#include "editor/TagTreeFilter.h"

#include <QWidget>

#include <vector>

class QHBoxLayout;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace calvane {

// The data editor's tag tree `tv` under its filter box `tag_filter`. Typing narrows the tree
// to the tags whose name or category holds the text; Escape in the box clears it and goes
// back to the tree; Ctrl+F anywhere in `scope` goes to the box. The items mirror `nodes`,
// which the window fills; the tag on display is never hidden.
class TagTreePane : public QWidget {
    Q_OBJECT
public:
    TagTreePane(const std::vector<TreeNode>& nodes, QWidget* scope, QWidget* parent = nullptr);

    QTreeWidget* tree() const { return m_tree; }
    QLineEdit* filterBox() const { return m_filter; }
    // The row that holds the filter box, for further controls that narrow the tree.
    QHBoxLayout* filterRow() const { return m_filterRow; }

    // The predicate the tree is narrowed by now: the typed text and the narrowing set here.
    TagFilter filter() const;
    // A further narrowing beside the typed text (an empty filter for none); applied at once.
    void setExtraFilter(TagFilter extra);
    // Shows and hides the items again: after the items were rebuilt or a filter changed.
    void applyFilter();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void focusFilter();
    void clearFilter();
    std::vector<std::size_t> currentPath() const;

    const std::vector<TreeNode>& m_nodes;
    QHBoxLayout* m_filterRow = nullptr;
    QLineEdit* m_filter = nullptr;
    QTreeWidget* m_tree = nullptr;
    TagFilter m_extra;
};

} // namespace calvane
