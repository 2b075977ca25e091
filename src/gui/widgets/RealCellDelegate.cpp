/*
 * The value grid's cell editor is a frameless line edit whose validator accepts only texts that
 * parseReal reads. setModelData() writes nothing while the text is not acceptable. The event
 * filter reports such a text to the window's callback on Return or focus loss.
 */
#include "RealCellDelegate.h"

#include "util/Format.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace calvane {

QValidator::State RealTextValidator::validate(QString& input, int&) const {
    // Never returns Invalid, so every keystroke stays in the box and the user sees exactly what
    // was rejected.
    return parseReal(input.toStdString()) ? Acceptable : Intermediate;
}

RealCellDelegate::RealCellDelegate(Refused refused, QObject* parent)
    : QStyledItemDelegate(parent), m_refused(std::move(refused)) {}

QWidget* RealCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                        const QModelIndex&) const {
    auto* editor = new QLineEdit(parent);
    editor->setObjectName(QStringLiteral("real_cell_editor"));
    editor->setFrame(false);
    editor->setValidator(new RealTextValidator(editor));
    return editor;
}

void RealCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const {
    auto* line = qobject_cast<QLineEdit*>(editor);
    // The editor is left open with its text and the cell keeps its old value; the window learns of
    // it only through the Refused callback.
    if (line && !line->hasAcceptableInput())
        return;
    QStyledItemDelegate::setModelData(editor, model, index);
}

bool RealCellDelegate::eventFilter(QObject* watched, QEvent* event) {
    auto* line = qobject_cast<QLineEdit*>(watched);
    if (line && !line->hasAcceptableInput() && m_refused) {
        const bool enter = event->type() == QEvent::KeyPress &&
                           (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter);
        // After reporting, the event still goes on to the base filter, which handles Return and
        // leaving the cell as usual.
        if (enter || event->type() == QEvent::FocusOut)
            m_refused(line->text());
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}

} // namespace calvane
