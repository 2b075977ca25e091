#pragma once

#include "hexedit/HexGrid.h"
#include "hexedit/HexSearch.h"
#include "hexedit/HexTags.h"

#include <QAbstractTableModel>
#include <QColor>
#include <cstddef>
#include <string>
#include <vector>

namespace calvane {

// The hex grid in a QTableView. Row 0 (the digits "0".."F") and column 0 (the offsets) are
// part of the model, as in the grid the program has always shown; the window draws them in
// the view's fixed headers. Texts, colours and tooltips are made when the view asks, so a
// large file costs nothing per cell until it is seen.
class HexGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static inline const QColor kHighlightFill = QColor(Qt::yellow);
    static inline const QColor kMarkedText = QColor(Qt::blue);

    explicit HexGridModel(QObject* parent = nullptr);

    void setContents(HexGrid grid, HexTagTable tags);
    const HexGrid& grid() const { return m_grid; }
    HexGrid& grid() { return m_grid; }
    const HexTagTable& tags() const { return m_tags; }

    // The search text as compared with the cells (converted for Word searches).
    void setSearchPattern(std::string pattern);
    const std::string& searchPattern() const { return m_pattern; }

    // The file offsets whose bytes differ from a compared bin (ascending); empty when none is
    // compared. Such bytes are drawn bold and underlined on kDifferenceFill.
    void setDifferences(std::vector<std::size_t> offsets);
    const std::vector<std::size_t>& differences() const { return m_differences; }
    bool differs(int row, int col) const;
    static inline const QColor kDifferenceFill = QColor(255, 170, 120);

    // After the grid's texts were changed outside setData (Paste): the cells from..to by
    // index, and those whose highlight or tooltip reads them, are drawn again.
    void bytesChanged(std::size_t first, std::size_t last);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    bool isMarked(int row, int col) const;

    HexGrid m_grid;
    HexTagTable m_tags;
    std::string m_pattern;
    std::vector<std::size_t> m_differences;
};

} // namespace calvane
