#pragma once

#include <QStyledItemDelegate>
#include <QValidator>

#include <functional>

namespace calvane {

// Accepts a real number in the C form. Anything else is only ever intermediate, never
// invalid: an invalid keystroke would be dropped and "6,5e3" would quietly become 65000.
class RealTextValidator : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

// The value grid's cell editor: a line edit that takes only real numbers. A text that is
// not one is never written; the window is told why when Return or leaving the cell meets it.
class RealCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using Refused = std::function<void(const QString& text)>;
    RealCellDelegate(Refused refused, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Refused m_refused;
};

} // namespace calvane
