/*
 * Builds a panel with a filter box above a tag tree, and shows or hides the tree's items by one
 * predicate: the typed text combined with an extra narrowing. applyFilter runs filterTagTree over
 * the held node list and the current item's path, then walks the resulting shown-tree and the
 * widget items in step. The node list is held by reference, so its owner must outlive the pane and
 * call applyFilter after rebuilding the items. Ctrl+F and Escape move focus between box and tree.
 */
#include "dataeditor/TagTreePane.h"

#include "platform/AnsiText.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace calvane {

namespace {

// Item and mirror are walked together; only as many children as both have are visited, so extra
// items on either side are left as they are. Expansion only opens items, never collapses them.
void showItems(QTreeWidgetItem* item, const ShownNode& shown) {
    item->setHidden(!shown.shown);
    if (shown.expand)
        item->setExpanded(true);
    const int count = std::min(item->childCount(), static_cast<int>(shown.children.size()));
    for (int k = 0; k < count; ++k)
        showItems(item->child(k), shown.children[static_cast<std::size_t>(k)]);
}

} // namespace

TagTreePane::TagTreePane(const std::vector<TreeNode>& nodes, QWidget* scope, QWidget* parent)
    : QWidget(parent), m_nodes(nodes) {
    setObjectName(QStringLiteral("tag_pane"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // The tree is made first so that it, not the box, takes the window's first focus.
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("tv"));
    m_tree->setHeaderHidden(true);
    layout->addWidget(m_tree, 1);

    m_filterRow = new QHBoxLayout;
    m_filterRow->setContentsMargins(0, 0, 0, 0);
    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("tag_filter"));
    m_filter->setPlaceholderText(tr("Filter tags (Ctrl+F)"));
    m_filter->setClearButtonEnabled(true);
    m_filter->setToolTip(tr("Shows only the tags whose name or category holds this text; "
                            "Escape clears it"));
    m_filter->installEventFilter(this);
    m_filterRow->addWidget(m_filter, 1);
    // Inserted at index 0 after the tree was added, so the box sits above the tree even though it
    // is made second.
    layout->insertLayout(0, m_filterRow);

    // Owned by `scope` with a widget-with-children context, so Ctrl+F fires wherever the focus is
    // inside `scope`, not only inside this pane.
    auto* find = new QShortcut(QKeySequence::Find, scope);
    find->setContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, &TagTreePane::focusFilter);
    connect(m_filter, &QLineEdit::textChanged, this, &TagTreePane::applyFilter);
    // A tag shown from elsewhere (a link made, a tag picked by name) may be one the filter
    // hides: it is brought into view.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (current && current->isHidden())
            applyFilter();
    });
}

TagFilter TagTreePane::filter() const {
    return allOf({textFilter(toAnsi(m_filter->text())), m_extra});
}

void TagTreePane::setExtraFilter(TagFilter extra) {
    m_extra = std::move(extra);
    applyFilter();
}

void TagTreePane::applyFilter() {
    // The current item's path goes to the filter so that the item on display can be kept in view.
    const std::vector<std::size_t> path = currentPath();
    const std::vector<ShownNode> shown = filterTagTree(m_nodes, filter(), path);
    // The smaller count guards against the items and the node list differing in length.
    const int count = std::min(m_tree->topLevelItemCount(), static_cast<int>(shown.size()));
    for (int k = 0; k < count; ++k)
        showItems(m_tree->topLevelItem(k), shown[static_cast<std::size_t>(k)]);
    if (QTreeWidgetItem* current = m_tree->currentItem())
        m_tree->scrollToItem(current);
}

// Walks from the current item up to the root, so each index goes at the front. For example, the
// third child of the second top-level item gives {1, 2}; with no current item the path is empty.
std::vector<std::size_t> TagTreePane::currentPath() const {
    std::vector<std::size_t> path;
    for (QTreeWidgetItem* item = m_tree->currentItem(); item; item = item->parent()) {
        const int index =
            item->parent() ? item->parent()->indexOfChild(item) : m_tree->indexOfTopLevelItem(item);
        path.insert(path.begin(), static_cast<std::size_t>(index));
    }
    return path;
}

void TagTreePane::focusFilter() {
    m_filter->setFocus(Qt::ShortcutFocusReason);
    m_filter->selectAll();
}

void TagTreePane::clearFilter() {
    // Clearing fires textChanged, which runs applyFilter again before focus returns to the tree.
    m_filter->clear();
    m_tree->setFocus(Qt::OtherFocusReason);
}

bool TagTreePane::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_filter && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        clearFilter();
        // Escape is consumed here, so it does not reach the box or the window.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace calvane
