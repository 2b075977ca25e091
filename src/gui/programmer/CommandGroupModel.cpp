/*
 * A flat proxy over the command table's model whose view rows are listed in m_lines, each naming
 * the source row it shows, or -1 and a title for a group header. In plain mode the lines map one
 * to one onto source rows. group() rebuilds them as source row 0, then, for each group, a header
 * line followed by its rows. A source reset or ungroup() returns to plain mode. Both mappings go
 * through tableRow and viewRow, so a header maps to no source index, and data and flags answer for
 * it here.
 */
#include "CommandGroupModel.h"

#include <QColor>
#include <QFont>

namespace calvane {

namespace {
QString groupTitle(const CommandGroup& group) {
    const QString value =
        group.value.empty() ? QStringLiteral("(blank)") : QString::fromStdString(group.value);
    // Example: a group with an empty value and three rows is titled "(blank) (3)".
    return QStringLiteral("%1 (%2)").arg(value).arg(group.rows.size());
}
} // namespace

CommandGroupModel::CommandGroupModel(QObject* parent) : QAbstractProxyModel(parent) {}

void CommandGroupModel::setSourceModel(QAbstractItemModel* source) {
    // The source is swapped inside a reset, so views drop every index of the old mapping, and the
    // old source's signals to this proxy are cut first.
    beginResetModel();
    if (sourceModel())
        disconnect(sourceModel(), nullptr, this, nullptr);
    QAbstractProxyModel::setSourceModel(source);
    connect(source, &QAbstractItemModel::modelReset, this, &CommandGroupModel::sourceReset);
    connect(source, &QAbstractItemModel::dataChanged, this, &CommandGroupModel::sourceDataChanged);
    connect(source, &QAbstractItemModel::headerDataChanged, this,
            &QAbstractItemModel::headerDataChanged);
    m_grouped = false;
    rebuildPlain();
    endResetModel();
}

void CommandGroupModel::rebuildPlain() {
    m_lines.clear();
    const int rows = sourceModel() ? sourceModel()->rowCount() : 0;
    for (int row = 0; row < rows; ++row)
        m_lines.push_back({row, {}});
}

void CommandGroupModel::sourceReset() {
    // Rows came or went under the groups: the table's own order is the only one that holds.
    beginResetModel();
    m_grouped = false;
    rebuildPlain();
    endResetModel();
}

void CommandGroupModel::sourceDataChanged(const QModelIndex& from, const QModelIndex& to,
                                          const QList<int>& roles) {
    // Each changed source row is looked up on its own, because grouped rows need not be adjacent
    // in the view; a row not listed in any line gives -1 and is skipped.
    for (int row = from.row(); row <= to.row(); ++row) {
        const int shown = viewRow(row);
        if (shown >= 0)
            emit dataChanged(index(shown, from.column()), index(shown, to.column()), roles);
    }
}

void CommandGroupModel::group(const std::vector<CommandGroup>& groups) {
    beginResetModel();
    m_lines.clear();
    // Source row 0, the titles, stays view row 0, where the view's header row expects it.
    m_lines.push_back({0, {}}); // the header row
    for (const CommandGroup& group : groups) {
        m_lines.push_back({-1, groupTitle(group)});
        for (int row : group.rows)
            m_lines.push_back({row, {}});
    }
    m_grouped = true;
    endResetModel();
}

void CommandGroupModel::ungroup() {
    if (!m_grouped)
        return;
    beginResetModel();
    m_grouped = false;
    rebuildPlain();
    endResetModel();
}

int CommandGroupModel::tableRow(int viewRow) const {
    // Out of range gives -1, so isGroupHeader is also true for a row that does not exist.
    if (viewRow < 0 || viewRow >= static_cast<int>(m_lines.size()))
        return -1;
    return m_lines[static_cast<std::size_t>(viewRow)].tableRow;
}

int CommandGroupModel::viewRow(int tableRow) const {
    // A linear search that returns the first line showing the row.
    for (std::size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].tableRow == tableRow)
            return static_cast<int>(i);
    return -1;
}

QModelIndex CommandGroupModel::index(int row, int column, const QModelIndex& parent) const {
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex CommandGroupModel::parent(const QModelIndex&) const {
    return {};
}

int CommandGroupModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_lines.size());
}

int CommandGroupModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !sourceModel() ? 0 : sourceModel()->columnCount();
}

QModelIndex CommandGroupModel::mapToSource(const QModelIndex& proxyIndex) const {
    if (!proxyIndex.isValid() || !sourceModel())
        return {};
    const int row = tableRow(proxyIndex.row());
    // A group header has no source row, so it maps to an invalid index.
    return row < 0 ? QModelIndex() : sourceModel()->index(row, proxyIndex.column());
}

QModelIndex CommandGroupModel::mapFromSource(const QModelIndex& sourceIndex) const {
    if (!sourceIndex.isValid())
        return {};
    const int row = viewRow(sourceIndex.row());
    return row < 0 ? QModelIndex() : index(row, sourceIndex.column());
}

QVariant CommandGroupModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (!isGroupHeader(index.row()))
        return QAbstractProxyModel::data(index, role);
    switch (role) {
    case Qt::DisplayRole:
        // The title is in column 0 only; the window spans header rows across all columns so it
        // reads over the whole row.
        return index.column() == 0 ? m_lines[static_cast<std::size_t>(index.row())].title
                                   : QString();
    case Qt::BackgroundRole:
        return QColor(Qt::yellow);
    case Qt::FontRole: {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    default:
        return {};
    }
}

Qt::ItemFlags CommandGroupModel::flags(const QModelIndex& index) const {
    // Only enabled: a header row cannot be selected or edited, so a click on it opens no cell
    // editor.
    if (index.isValid() && isGroupHeader(index.row()))
        return Qt::ItemIsEnabled;
    return QAbstractProxyModel::flags(index);
}

} // namespace calvane
