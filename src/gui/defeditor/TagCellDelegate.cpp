/*
 * Gives the coded columns of the tag grid drop-down editors and translates between the code a cell
 * stores and the text a user picks. createEditor chooses between a combo box and the default line
 * editor. setEditorData passes the stored text through choiceFor to preselect an item, and
 * setModelData passes the picked text through storedFor and writes the result to the model. The
 * label choices are built from m_grid itself, so they follow whatever the grid holds when an
 * editor opens. paint draws TYPE cells below the fixed rows as combo boxes.
 */
#include "TagCellDelegate.h"

#include "platform/AnsiText.h"

#include "defedit/DefGridOps.h"
#include "defs/TagDef.h"
#include "util/Format.h"

#include <QApplication>
#include <QComboBox>
#include <QPainter>

namespace calvane {

namespace {
// Each text is converted with fromAnsi and the order is kept, so the box lists items in the order
// labelChoices returns them.
QStringList toQStringList(const std::vector<std::string>& texts) {
    QStringList out;
    for (const std::string& text : texts)
        out << fromAnsi(text);
    return out;
}
} // namespace

TagCellDelegate::TagCellDelegate(const TextGrid& grid, QObject* parent)
    : QStyledItemDelegate(parent), m_grid(grid) {}

// Label choices are recomputed from the grid on every call, never cached, so a label added a
// moment ago is offered at once.
QStringList TagCellDelegate::choices(int column) const {
    switch (column) {
    case colSIZE:
        return {QStringLiteral("1 Byte"), QStringLiteral("2 Bytes")};
    case colXSIGN:
    case colYSIGN:
        return {QStringLiteral("Unsigned"), QStringLiteral("Signed")};
    case colTYPE:
        return {QStringLiteral("Scalar"), QStringLiteral("Table"), QStringLiteral("Function")};
    case colROW_LABEL:
        // The row label column passes true to labelChoices and the column label column passes
        // false.
        return toQStringList(labelChoices(m_grid, true));
    case colCOL_LABEL:
        return toQStringList(labelChoices(m_grid, false));
    default:
        return {};
    }
}

// A stored text outside the listed codes gives an empty text. findText then returns -1 and the box
// opens with nothing picked; for example, a SIZE of "3" gives "".
QString TagCellDelegate::choiceFor(int column, const QString& stored) const {
    switch (column) {
    case colSIZE:
        return stored == QLatin1String("1")   ? QStringLiteral("1 Byte")
               : stored == QLatin1String("2") ? QStringLiteral("2 Bytes")
                                              : QString();
    case colXSIGN:
    case colYSIGN:
        return stored == QLatin1String("0")   ? QStringLiteral("Unsigned")
               : stored == QLatin1String("1") ? QStringLiteral("Signed")
                                              : QString();
    case colROW_LABEL:
    case colCOL_LABEL: {
        if (stored.trimmed().isEmpty())
            return {};
        // Labels are matched by number rather than by text. Each offered name is turned back into
        // its stored address, and both sides are read with scanHex, so two spellings that scanHex
        // reads as the same value still match.
        const auto address = scanHex(stored.toStdString());
        for (const QString& name : choices(column)) {
            const std::string addr = storedLabelText(m_grid, toAnsi(name));
            // Names whose stored address is empty are skipped and can never match.
            if (!addr.empty() && scanHex(addr) == address)
                return name;
        }
        return {};
    }
    default:
        // TYPE and the free-text columns hand back the stored text itself, so a TYPE cell is
        // preselected only when it already holds one of its three choice texts.
        return stored;
    }
}

std::string TagCellDelegate::storedFor(int column, const QString& choice) const {
    // This reverses choiceFor: SIZE, the signs and the labels turn the picked text into their
    // code, and every other column, TYPE included, stores the picked text as it is.
    const std::string text = toAnsi(choice);
    switch (column) {
    case colSIZE:
        return storedSizeText(text);
    case colXSIGN:
    case colYSIGN:
        return storedSignText(text);
    case colROW_LABEL:
    case colCOL_LABEL:
        return storedLabelText(m_grid, text);
    default:
        return text;
    }
}

QWidget* TagCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
    const QStringList items = choices(index.column());
    // Label columns get a combo box even when no labels are offered, so they are set only by
    // picking; other columns with no choices fall back to the default editor.
    if (items.isEmpty() && index.column() != colROW_LABEL && index.column() != colCOL_LABEL)
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto* box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("cell_choice"));
    box->addItems(items);
    // A pick ends the edit at once, as a drop-down list does.
    connect(box, &QComboBox::activated, this, [this, box] {
        // createEditor is const but the signals are not, hence the cast. commitData comes before
        // closeEditor so the pick is written before the box is destroyed.
        auto* self = const_cast<TagCellDelegate*>(this);
        emit self->commitData(box);
        emit self->closeEditor(box);
    });
    return box;
}

void TagCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* box = qobject_cast<QComboBox*>(editor);
    if (!box) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    const QString stored = index.data(Qt::EditRole).toString();
    box->setCurrentIndex(box->findText(choiceFor(index.column(), stored)));
}

void TagCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                   const QModelIndex& index) const {
    auto* box = qobject_cast<QComboBox*>(editor);
    if (!box) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    // No pick leaves the cell as it was.
    if (box->currentIndex() < 0)
        return;
    // The code is converted back with fromAnsi, so setData receives the stored form, for example
    // "2" for "2 Bytes".
    model->setData(index, fromAnsi(storedFor(index.column(), box->currentText())), Qt::EditRole);
}

void TagCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    // Fixed (header) rows and every column except TYPE keep the default painting.
    if (index.column() != colTYPE || index.row() < m_grid.fixedRows()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The TYPE column shows its drop-down button on every cell, not only while editing.
    QStyleOptionComboBox box;
    box.rect = option.rect;
    box.state = option.state;
    box.palette = option.palette;
    box.currentText = index.data(Qt::DisplayRole).toString();
    box.frame = false;
    QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, option.palette.highlight());
    style->drawComplexControl(QStyle::CC_ComboBox, &box, painter, option.widget);
    // drawComplexControl draws the frame and the arrow, and the label pass draws currentText on
    // top of them.
    style->drawControl(QStyle::CE_ComboBoxLabel, &box, painter, option.widget);
}

} // namespace calvane
