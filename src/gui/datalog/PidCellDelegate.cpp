/*
 * Edits the cells of the PID list grid. The BP column gets a spin box limited to -31..31, and its
 * value goes back into the model as decimal text. Check-box cells never open an editor: the
 * delegate toggles them itself on a left-button release inside the cell, or on Space or Select, by
 * writing the opposite check state to the model. Every other cell falls back to the standard
 * delegate.
 */
#include "PidCellDelegate.h"

#include "datalog/PidList.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QSpinBox>

namespace calvane {

using namespace datalog;

namespace {
// A binary point shifts a value of at most 32 bits.
constexpr int kBinaryPointLimit = 31;
} // namespace

QWidget* PidCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
    // Only the BP column gets the spin box; every other column keeps the default text editor.
    if (index.column() != kColBp)
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QStringLiteral("bp_editor"));
    // The range is symmetric, so a shift of up to 31 is accepted in either sign.
    spin->setRange(-kBinaryPointLimit, kBinaryPointLimit);
    spin->setFrame(false);
    return spin;
}

void PidCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    // The cell text is trimmed and read as an integer. Text that is not a number reads as 0, and a
    // value outside the range is clamped by the spin box, so " 40" opens at 31.
    if (auto* spin = qobject_cast<QSpinBox*>(editor))
        spin->setValue(index.data(Qt::EditRole).toString().trimmed().toInt());
    else
        QStyledItemDelegate::setEditorData(editor, index);
}

void PidCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                   const QModelIndex& index) const {
    if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
        // Takes in text the user typed but has not yet confirmed, so value() reflects what is
        // shown.
        spin->interpretText();
        model->setData(index, QString::number(spin->value()), Qt::EditRole);
    } else {
        QStyledItemDelegate::setModelData(editor, model, index);
    }
}

bool PidCellDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                  const QStyleOptionViewItem& option, const QModelIndex& index) {
    // Only cells that are both checkable and enabled are toggled here; any other cell gets the
    // default handling.
    if (!(index.flags() & Qt::ItemIsUserCheckable) || !(index.flags() & Qt::ItemIsEnabled))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    bool toggle = false;
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A release outside the cell rectangle does not toggle, so dragging off the cell cancels
        // the click.
        toggle =
            mouse->button() == Qt::LeftButton && option.rect.contains(mouse->position().toPoint());
        break;
    }
    case QEvent::MouseButtonDblClick:
        // The press and release of a double click already toggled twice.
        return true;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        toggle = key == Qt::Key_Space || key == Qt::Key_Select;
        break;
    }
    default:
        // Other events, the press among them, are left unhandled.
        return false;
    }
    if (!toggle)
        return false;
    // Reads the current state and writes its opposite. The result is whatever the model's setData
    // reports.
    const bool ticked = index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
    return model->setData(index, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

} // namespace calvane
