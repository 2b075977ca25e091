/*
 * Runs a comparison between the data editor's image and a second bin. compareWith loads the other
 * bin and its notes, and refresh recomputes the BinComparison and rebuilds m_differing. That map
 * then drives the tree marks, the Changed Only filter, stepping and cell tool tips. All comparison
 * state hangs on m_other, whose presence is what active() tests; stop clears it, and loaded ends
 * it when a new bin arrives. Actions in m_whileComparing are enabled only while active.
 */
#include "DataEditorCompare.h"

#include "DataEditorWindow.h"
#include "dataeditor/EditorHost.h"
#include "dataeditor/TagTreePane.h"
#include "gui/AppContext.h"
#include "platform/AnsiText.h"
#include "widgets/GridView.h"

#include "compare/CopyFromCompared.h"
#include "editor/CellCodec.h"
#include "editor/GridShape.h"
#include "image/LoadWarning.h"
#include "util/Format.h"

#include <QAction>
#include <QFileInfo>
#include <QFont>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QTreeWidget>

namespace calvane {

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// The tree's mark: the glyph in the mark colour, so a differing tag shows by shape and weight
// as well as by colour.
QIcon glyphIcon() {
    // A 14×14 transparent pixmap; the pen uses the same values as
    // CompareCellDelegate::kMarkColour.
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(13);
    painter.setFont(font);
    painter.setPen(QColor(200, 0, 120));
    painter.drawText(pixmap.rect(), Qt::AlignCenter, DataEditorCompare::kGlyph);
    return QIcon(pixmap);
}

// The key m_differing is looked up with: the item's text converted to ANSI and lower-cased.
std::string itemName(const QTreeWidgetItem* item) {
    return toLower(toAnsi(item->text(0)));
}

void setBold(QTreeWidgetItem* item, bool bold) {
    QFont font = item->font(0);
    font.setBold(bold);
    item->setFont(0, font);
}

// The number from formatReal, followed by a space and the units when there are any.
QString withUnits(long double value, const std::string& units) {
    const QString text = qs(formatReal(value));
    return units.empty() ? text : text + QLatin1Char(' ') + fromAnsi(units);
}

} // namespace

DataEditorCompare::DataEditorCompare(DataEditorWindow& window)
    : QObject(&window), m_window(window) {}

// Menu order: Other Bin, then the recent bins, inserted before the separator each time the menu
// shows, then the comparison actions.
void DataEditorCompare::buildMenu(QMenu* files) {
    m_menu = files->addMenu(QStringLiteral("&Compare"));
    m_menu->setObjectName(QStringLiteral("compare_menu"));
    m_menu->menuAction()->setObjectName(QStringLiteral("Compare1"));
    QAction* other =
        m_menu->addAction(tr("&Other Bin..."), this, &DataEditorCompare::askForOtherBin);
    other->setObjectName(QStringLiteral("CompareOtherBin1"));
    m_recentSeparator = m_menu->addSeparator();
    connect(m_menu, &QMenu::aboutToShow, this, &DataEditorCompare::rebuildRecentItems);

    // Every action added through this lambda also joins m_whileComparing, so it is enabled only
    // during a comparison.
    auto add = [this](const QString& caption, const char* name, auto slot) {
        QAction* action = m_menu->addAction(caption, this, slot);
        action->setObjectName(QLatin1String(name));
        m_whileComparing << action;
        return action;
    };
    QAction* next = add(tr("&Next Difference"), "CompareNext1", [this] { step(1); });
    QAction* previous = add(tr("&Previous Difference"), "ComparePrevious1", [this] { step(-1); });
    // F7 reaches the window that has the focus, not every data editor of the frame.
    for (auto [action, key] : {std::pair{next, QKeySequence(Qt::Key_F7)},
                               std::pair{previous, QKeySequence(Qt::SHIFT | Qt::Key_F7)}}) {
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // The action is also added to the window, so the shortcut context refers to that window.
        m_window.addAction(action);
    }
    m_changedOnly = add(tr("C&hanged Only"), "CompareChangedOnly1", [this] { showOnlyChanged(); });
    m_changedOnly->setCheckable(true);
    add(tr("Copy from Compared Bin"), "CopyFromCompared1", [this] { copyFromCompared(false); });
    add(tr("Copy Whole Tag from Compared Bin"), "CopyTagFromCompared1",
        [this] { copyFromCompared(true); });
    add(tr("&Stop"), "CompareStop1", [this] { stop(); });
    // Called at build time so the items start disabled while there is no comparison.
    enableActions();
}

void DataEditorCompare::addGridItems(QMenu* popup) {
    QAction* copy =
        popup->addAction(tr("Copy from Compared Bin"), this, [this] { copyFromCompared(false); });
    copy->setObjectName(QStringLiteral("grid_copy_from_compared"));
    QAction* copyTag = popup->addAction(tr("Copy Whole Tag from Compared Bin"), this,
                                        [this] { copyFromCompared(true); });
    copyTag->setObjectName(QStringLiteral("grid_copy_tag_from_compared"));
    // These popup items join the same list, so they enable and disable together with the menu's.
    m_whileComparing << copy << copyTag;
    enableActions();
}

void DataEditorCompare::enableActions() {
    for (QAction* action : m_whileComparing)
        action->setEnabled(active());
}

void DataEditorCompare::rebuildRecentItems() {
    // Old recent entries are deleted later rather than at once, since this runs from the same
    // menu's aboutToShow.
    for (QAction* action : m_recentItems) {
        m_menu->removeAction(action);
        action->deleteLater();
    }
    m_recentItems.clear();
    for (const QString& path : m_window.m_host.recentBins()) {
        // Ampersands are doubled so a path shows them literally instead of making a mnemonic; the
        // raw path goes into the data and the lambda.
        auto* action = new QAction(QString(path).replace('&', QStringLiteral("&&")), m_menu);
        action->setObjectName(QStringLiteral("compare_recent"));
        action->setData(path);
        connect(action, &QAction::triggered, this, [this, path] { compareWith(path); });
        m_menu->insertAction(m_recentSeparator, action);
        m_recentItems << action;
    }
}

void DataEditorCompare::askForOtherBin() {
    const QString path = m_window.m_context.dialogs.openFile(
        &m_window, tr("Compare with"), QStringLiteral("EEC Binary Files|*.BIN|All Files|*.*"),
        m_window.m_context.folder.bins(), QString());
    if (!path.isEmpty())
        compareWith(path);
}

void DataEditorCompare::compareWith(const QString& path) {
    // With no bin loaded, or a refused commit, any existing comparison stays as it was.
    if (!m_window.m_document.loaded() || !m_window.commitEdits())
        return;
    // Loads with the byte configuration recorded by loaded(), so both bins are read alike.
    auto other = BinImage::load(path.toStdString(), m_byteConfig);
    if (!other) {
        m_window.m_context.dialogs.message(&m_window, tr("Compare"), qs(other.message()));
        return;
    }
    // Notes are rebuilt from both bins' identities, plus the other bin's load warning prefixed
    // with its file name.
    m_notes = comparisonNotes(identifyBin(m_window.m_document.image()), identifyBin(*other));
    if (const std::string warning = loadWarning(*other); !warning.empty())
        m_notes.push_back(QFileInfo(path).fileName().toStdString() + ": " + warning);
    // The old comparison is replaced only after the new bin has loaded; a failed load keeps it.
    m_other = std::move(*other);
    m_otherPath = path;
    // Cleared so that refresh's showCounts writes the counts over an earlier note.
    m_window.m_messageIsNote = false;
    enableActions();
    refresh();
}

void DataEditorCompare::stop() {
    // Clearing m_other first makes active() false. As a result, enableActions disables the
    // actions, markTree unmarks every item against the emptied map, and showOnlyChanged drops the
    // extra filter.
    m_other.reset();
    m_otherPath.clear();
    m_notes.clear();
    m_result = {};
    m_differing.clear();
    m_changedOnly->setChecked(false);
    enableActions();
    markTree();
    showOnlyChanged();
    m_window.m_gridView->viewport()->update();
    m_window.setMessage(QString());
}

// Called with each newly loaded bin's byte configuration; the next compared bin uses it.
void DataEditorCompare::loaded(int byteConfig) {
    m_byteConfig = byteConfig;
    if (active())
        stop();
}

void DataEditorCompare::refresh() {
    if (!active())
        return;
    // Compares the current image bytes, so unsaved edits count.
    m_result = compareImages(m_window.m_document.image().imageBytes(), m_other->imageBytes(),
                             m_window.m_document.definition());
    m_differing.clear();
    // Maps each tag name to its index in m_result.tags; emplace does not overwrite, so a repeated
    // name keeps its first index.
    for (std::size_t i = 0; i < m_result.tags.size(); ++i)
        m_differing.emplace(m_result.tags[i].name, i);
    markTree();
    showOnlyChanged();
    m_window.m_gridView->viewport()->update();
    showCounts();
}

void DataEditorCompare::showCounts() {
    // A note about the last edit (a refusal, clamped cells) stays until the next tag shown.
    if (m_window.m_messageIsNote)
        return;
    // For example "Compared with b.bin: 3 tags and 40 bytes differ (2 bytes outside tags)", then
    // each note after a semicolon.
    QString text = tr("Compared with %1: %2 tags and %3 bytes differ (%4 bytes outside tags)")
                       .arg(QFileInfo(m_otherPath).fileName())
                       .arg(m_result.tags.size())
                       .arg(m_result.differingBytes)
                       .arg(m_result.outsideBytes);
    for (const std::string& note : m_notes)
        text += QStringLiteral("; ") + qs(note);
    m_window.setMessage(text);
}

bool DataEditorCompare::differs(QTreeWidgetItem* item) const {
    return m_differing.count(itemName(item)) != 0;
}

void DataEditorCompare::markItem(QTreeWidgetItem* item) const {
    // Built once, on first use.
    static const QIcon glyph = glyphIcon();
    const auto found = m_differing.find(itemName(item));
    const bool marked = found != m_differing.end();
    setBold(item, marked);
    item->setIcon(0, marked ? glyph : QIcon());
    // The tool tip keeps the full name, which a narrow tree cuts off.
    if (!marked) {
        item->setToolTip(0, item->text(0));
        return;
    }
    // found->second is valid in m_result.tags because m_differing is rebuilt together with
    // m_result in refresh and cleared with it in stop.
    const TagDifference& difference = m_result.tags[found->second];
    item->setToolTip(0, tr("%1\n%2 cells differ, the most by %3")
                            .arg(item->text(0))
                            .arg(difference.cells.size())
                            .arg(withUnits(difference.maxDelta, difference.units)));
}

// Walks three levels: categories, their tags, and the label names under a tag. A category is bold
// when any of its direct tags differs; label names are marked but do not count toward it.
void DataEditorCompare::markTree() {
    QTreeWidget* tree = m_window.m_tree;
    for (int r = 0; r < tree->topLevelItemCount(); ++r) {
        QTreeWidgetItem* root = tree->topLevelItem(r);
        bool anyDiffers = false;
        for (int t = 0; t < root->childCount(); ++t) {
            QTreeWidgetItem* tag = root->child(t);
            markItem(tag);
            anyDiffers = anyDiffers || differs(tag);
            // The normalizer names under a table are tags too.
            for (int l = 0; l < tag->childCount(); ++l)
                markItem(tag->child(l));
        }
        setBold(root, anyDiffers);
    }
}

void DataEditorCompare::showOnlyChanged() {
    // One more narrowing beside the typed filter text, so the two hide tags together.
    if (!active() || !m_changedOnly->isChecked()) {
        m_window.m_treePane->setExtraFilter({});
        return;
    }
    // A tag is kept when its lower-cased text is in m_differing.
    m_window.m_treePane->setExtraFilter([this](std::string_view, const TreeNode& tag) {
        return m_differing.count(toLower(tag.text)) != 0;
    });
}

QList<QTreeWidgetItem*> DataEditorCompare::tagItems() const {
    QList<QTreeWidgetItem*> items;
    QTreeWidget* tree = m_window.m_tree;
    for (int r = 0; r < tree->topLevelItemCount(); ++r)
        for (int t = 0; t < tree->topLevelItem(r)->childCount(); ++t)
            items << tree->topLevelItem(r)->child(t);
    return items;
}

// Moves the tree's current item to the next (+1) or previous (-1) differing tag, wrapping around;
// does nothing when nothing differs.
void DataEditorCompare::step(int direction) {
    if (!active() || m_differing.empty())
        return;
    const QList<QTreeWidgetItem*> items = tagItems();
    if (items.isEmpty())
        return;
    // From the tag item shown (a label name counts as its table, a category as the place
    // before its first tag).
    QTreeWidgetItem* current = m_window.m_tree->currentItem();
    int at = -1;
    if (current) {
        QTreeWidgetItem* tag =
            current->parent() && current->parent()->parent() ? current->parent() : current;
        at = static_cast<int>(items.indexOf(tag));
        if (at < 0 && tag->childCount() > 0) // a category
            at = static_cast<int>(items.indexOf(tag->child(0))) - (direction > 0 ? 1 : 0);
    }
    const int count = static_cast<int>(items.size());
    // With no position, going forward starts at index 0 and going back at the last item.
    if (at < 0)
        at = direction > 0 ? -1 : count;
    for (int i = 1; i <= count; ++i) {
        // C++ % keeps the sign, hence the double modulo: at 0, direction -1, count 5 gives ((-1 %
        // 5) + 5) % 5 = 4. The loop visits each item once, the starting item last.
        const int index = ((at + direction * i) % count + count) % count;
        if (differs(items[index])) {
            m_window.m_tree->setCurrentItem(items[index]);
            return;
        }
    }
}

void DataEditorCompare::copyFromCompared(bool wholeTag) {
    // Needs a comparison, a tag shown, and committed grid edits.
    if (!active() || m_window.m_current.name.empty() || !m_window.commitEdits())
        return;
    // None means the whole tag; otherwise the window's current selection is copied.
    const std::optional<GridRect> cells =
        wholeTag ? std::nullopt : std::optional(m_window.selection());
    // The core function builds the copy and the window applies it as it applies any typed edit.
    m_window.applyEdit(calvane::copyFromCompared(
        m_window.m_document.image(), m_window.m_document.definition(), m_window.m_current,
        m_window.m_grid, m_other->imageBytes(), cells));
}

std::optional<QString> DataEditorCompare::cellToolTip(int row, int col) const {
    if (!active())
        return std::nullopt;
    const TagDef& tag = m_window.m_current;
    // Grid coordinates include the fixed header rows and columns; subtracting them gives the data
    // cell, so grid row 3 with 1 fixed row is data row 2.
    const GridShape shape = gridShape(tag);
    const auto cell = compareCell(m_window.m_document.image().imageBytes(), m_other->imageBytes(),
                                  tag, row - shape.fixedRows, col - shape.fixedCols);
    // No tool tip shows when compareCell returns nothing for this cell.
    if (!cell)
        return std::nullopt;
    const std::string& units = columnUnits(tag, cell->col);
    // The difference is this bin minus the compared one; a plus sign is added only for positive
    // values.
    const long double change = cell->thisValue - cell->otherValue;
    return tr("compared bin: %1\nthis bin: %2\ndifference: %3%4")
        .arg(withUnits(cell->otherValue, units), withUnits(cell->thisValue, units),
             change > 0 ? QStringLiteral("+") : QString(), withUnits(change, units));
}

} // namespace calvane
