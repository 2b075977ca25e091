#pragma once

#include "compare/BinCompare.h"
#include "image/BinImage.h"

#include <QList>
#include <QObject>
#include <QString>
#include <optional>
#include <string>
#include <unordered_map>

class QAction;
class QMenu;
class QTreeWidgetItem;

namespace calvane {

class DataEditorWindow;

// A data editor compared with another bin: Binary Files → Compare asks for the other bin (or
// takes a recent one), loads it as this window's bin was loaded, and until Compare → Stop marks
// the tags that differ in the tree (a glyph and bold type), frames the differing cells of the
// grid, steps through the differing tags (F7, Shift+F7), hides the others on "Changed Only",
// and copies the other bin's values into a selection or a whole tag as a typed edit. The
// message label counts what differs. Every edit of the image refreshes the comparison.
class DataEditorCompare : public QObject {
    Q_OBJECT
public:
    explicit DataEditorCompare(DataEditorWindow& window);

    // The "&Compare" submenu of "Binary Files".
    void buildMenu(QMenu* files);
    // The copy items of the grid popup.
    void addGridItems(QMenu* popup);

    bool active() const { return m_other.has_value(); }
    const BinComparison& comparison() const { return m_result; }
    const QString& otherPath() const { return m_otherPath; }
    // The tool tip of grid cell (row, col) of the tag shown, when its bytes differ from the
    // other bin's: both values and this bin's minus the other's.
    std::optional<QString> cellToolTip(int row, int col) const;
    // The tree items of the tags that differ are marked with this glyph.
    static inline const QString kGlyph = QStringLiteral("\u0394");

    // After every change of the image: the comparison, marks and counts follow it.
    void refresh();
    // A bin was loaded into the window: a comparison ends; the other bin loads with the same
    // byte order as this one did.
    void loaded(int byteConfig);

private:
    void askForOtherBin();
    void compareWith(const QString& path);
    void stop();
    void rebuildRecentItems();
    void step(int direction);
    void copyFromCompared(bool wholeTag);
    void markTree();
    void markItem(QTreeWidgetItem* item) const;
    void showOnlyChanged();
    void showCounts();
    void enableActions();
    bool differs(QTreeWidgetItem* item) const;
    // The tag items of the tree (not the categories, not the label names), in tree order.
    QList<QTreeWidgetItem*> tagItems() const;

    DataEditorWindow& m_window;
    int m_byteConfig = kByteOrderFord;
    std::optional<BinImage> m_other;
    QString m_otherPath;
    std::vector<std::string> m_notes;
    BinComparison m_result;
    // Differing tags by name: index into m_result.tags.
    std::unordered_map<std::string, std::size_t> m_differing;

    QMenu* m_menu = nullptr;
    QAction* m_recentSeparator = nullptr;
    QList<QAction*> m_recentItems;
    QList<QAction*> m_whileComparing;
    QAction* m_changedOnly = nullptr;
};

} // namespace calvane
