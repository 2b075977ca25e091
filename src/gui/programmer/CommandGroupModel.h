#pragma once

#include "devices/CommandTable.h"

#include <QAbstractProxyModel>
#include <vector>

namespace calvane {

// The command table as the view shows it: the table's rows as they are, or, after "Group By
// Column", the command rows gathered under a yellow header row per distinct text of one
// column. Group headers are only shown: they are not rows of the table and are never saved.
class CommandGroupModel : public QAbstractProxyModel {
    Q_OBJECT
public:
    explicit CommandGroupModel(QObject* parent = nullptr);

    void setSourceModel(QAbstractItemModel* source) override;

    // Shows a yellow header row above each group; `rows` of each group are table rows.
    void group(const std::vector<CommandGroup>& groups);
    // Back to the table's rows as they are.
    void ungroup();
    bool grouped() const { return m_grouped; }

    // The table row a view row shows, or -1 for a group header.
    int tableRow(int viewRow) const;
    int viewRow(int tableRow) const;
    bool isGroupHeader(int viewRow) const { return tableRow(viewRow) < 0; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Line {
        int tableRow; // -1: a group header
        QString title;
    };
    void rebuildPlain();
    void sourceReset();
    void sourceDataChanged(const QModelIndex& from, const QModelIndex& to, const QList<int>& roles);

    std::vector<Line> m_lines;
    bool m_grouped = false;
};

} // namespace calvane
