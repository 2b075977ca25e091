#include "CommandCellDelegate.h"

#include "programmer/CommandGroupModel.h"

#include "devices/CommandTable.h"

#include <QComboBox>
#include <QLineEdit>

namespace calvane {

CommandCellDelegate::CommandCellDelegate(const CommandTable& table, const CommandGroupModel& rows,
                                         QObject* parent)
    : QStyledItemDelegate(parent), m_table(table), m_rows(rows) {}

QWidget* CommandCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const {
    const auto choices = cellChoices(m_table, m_rows.tableRow(index.row()), index.column());
    if (choices.empty())
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto* box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("cell_choice"));
    box->setEditable(true);
    // The list only offers: a completer would turn "varno" into "VARNO", and Return would
    // add the typed text to the list.
    box->setCompleter(nullptr);
    box->setInsertPolicy(QComboBox::NoInsert);
    for (const std::string& choice : choices)
        box->addItem(QString::fromStdString(choice));
    // A pick from the list ends the edit at once.
    connect(box, &QComboBox::activated, this, [this, box] {
        auto* self = const_cast<CommandCellDelegate*>(this);
        emit self->commitData(box);
        emit self->closeEditor(box);
    });
    return box;
}

void CommandCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* box = qobject_cast<QComboBox*>(editor);
    if (!box) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    const QString text = index.data(Qt::EditRole).toString();
    box->setCurrentIndex(box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    box->setEditText(text);
    // As in a plain cell editor, typing replaces the text.
    box->lineEdit()->selectAll();
}

void CommandCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                       const QModelIndex& index) const {
    if (auto* box = qobject_cast<QComboBox*>(editor))
        model->setData(index, box->currentText(), Qt::EditRole);
    else
        QStyledItemDelegate::setModelData(editor, model, index);
}

} // namespace calvane
