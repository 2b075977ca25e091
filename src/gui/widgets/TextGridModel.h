#pragma once

#include "grid/TextGrid.h"

#include <QAbstractTableModel>
#include <QColor>
#include <functional>
#include <optional>

namespace calvane {

// Shows a core TextGrid in a QTableView. The grid's fixed rows and columns are ordinary
// rows and columns drawn bold and read-only, as the program's grids show them; the view's
// own headers stay hidden. Edits go straight into the grid's text.
class TextGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using ColourRule = std::function<std::optional<QColor>(int row, int col)>;

    explicit TextGridModel(TextGrid& grid, QObject* parent = nullptr);

    // Call after the grid was changed outside the model (refilled, resized).
    void reload();
    void setColourRule(ColourRule rule) { m_colour = std::move(rule); }
    void setEditable(bool editable) { m_editable = editable; }
    // How the grid's bytes read as text: definition cells are Windows ANSI (the default);
    // paths of the file system are UTF-8.
    enum class Encoding { Ansi, Utf8 };
    void setEncoding(Encoding encoding) { m_encoding = encoding; }
    TextGrid& grid() { return m_grid; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Across the top: the texts of the grid's first fixed row, for a view that shows its
    // title row as a header.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    // previous is the text the cell held before the edit.
    void cellEdited(int row, int col, const QString& previous);

protected:
    QString cellText(int row, int col) const;
    std::string cellBytes(const QString& text) const;

private:
    bool isFixed(int row, int col) const;

    TextGrid& m_grid;
    ColourRule m_colour;
    bool m_editable = true;
    Encoding m_encoding = Encoding::Ansi;
};

} // namespace calvane
