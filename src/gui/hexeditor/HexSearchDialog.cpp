/*
 * Builds the Find dialog and turns its edit box and Byte/Word choice into search requests. Typing
 * in the box and switching the mode both emit patternChanged, so listeners can rebuild their
 * highlight from pattern(), which passes the box text through hexSearchPattern for the chosen
 * mode. SEARCH emits searchRequested with the raw text and mode and then accepts, closing the
 * dialog, while CANCEL rejects it. Byte is checked at the start, so mode() reports Byte until Word
 * is chosen.
 */
#include "HexSearchDialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace calvane {

HexSearchDialog::HexSearchDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFind"));
    setWindowTitle(QStringLiteral("Find"));

    auto* findLabel = new QLabel(QStringLiteral("Find What:"), this);
    m_find = new QLineEdit(this);
    m_find->setObjectName(QStringLiteral("find_what"));
    findLabel->setBuddy(m_find);

    auto* type = new QGroupBox(QStringLiteral("Search Type"), this);
    type->setObjectName(QStringLiteral("search_type"));
    m_byte = new QRadioButton(QStringLiteral("Byte"), type);
    m_byte->setObjectName(QStringLiteral("byte_choice"));
    m_byte->setToolTip(QString::fromLatin1(kHexByteHint));
    m_byte->setChecked(true);
    m_word = new QRadioButton(QStringLiteral("Word"), type);
    m_word->setObjectName(QStringLiteral("word_choice"));
    m_word->setToolTip(QString::fromLatin1(kHexWordHint));
    // The hint starts as the Byte hint because Byte is the button checked just above; modeToggled
    // swaps it from then on.
    m_hint = new QLabel(QString::fromLatin1(kHexByteHint), type);
    m_hint->setObjectName(QStringLiteral("hint_label"));
    auto* typeLayout = new QVBoxLayout(type);
    typeLayout->addWidget(m_byte);
    typeLayout->addWidget(m_word);
    typeLayout->addWidget(m_hint);

    auto* note = new QLabel(tr("After a search, press F3 to advance through the data."), this);
    note->setObjectName(QStringLiteral("f3_note"));

    m_search = new QPushButton(QStringLiteral("SEARCH"), this);
    m_search->setObjectName(QStringLiteral("search_button"));
    m_search->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("CANCEL"), this);
    m_cancel->setObjectName(QStringLiteral("cancel_button"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_search);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(findLabel);
    layout->addWidget(m_find);
    layout->addWidget(type);
    layout->addWidget(note);
    layout->addLayout(buttons);

    // Typing emits patternChanged directly, so listeners redraw their highlight while the user
    // types, before any search is run.
    connect(m_find, &QLineEdit::textChanged, this, &HexSearchDialog::patternChanged);
    // Only Byte's toggled is connected: the two radio buttons share one parent and are
    // auto-exclusive, so checking Word unchecks Byte, and this one signal fires on every change of
    // mode.
    connect(m_byte, &QRadioButton::toggled, this, &HexSearchDialog::modeToggled);
    connect(m_search, &QPushButton::clicked, this, &HexSearchDialog::search);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString HexSearchDialog::findText() const {
    return m_find->text();
}

void HexSearchDialog::setFindText(const QString& text) {
    m_find->setText(text);
}

HexSearchMode HexSearchDialog::mode() const {
    return m_word->isChecked() ? HexSearchMode::Word : HexSearchMode::Byte;
}

// Checking the other button unchecks the current one, which toggles Byte and runs modeToggled.
// Setting the mode already shown changes nothing and emits nothing.
void HexSearchDialog::setMode(HexSearchMode mode) {
    (mode == HexSearchMode::Word ? m_word : m_byte)->setChecked(true);
}

std::string HexSearchDialog::pattern() const {
    return hexSearchPattern(findText().toStdString(), mode());
}

void HexSearchDialog::modeToggled() {
    m_hint->setText(
        QString::fromLatin1(mode() == HexSearchMode::Word ? kHexWordHint : kHexByteHint));
    emit patternChanged();
}

void HexSearchDialog::search() {
    // The signal carries the raw edit text, not pattern(), so receivers convert it for the mode
    // themselves.
    emit searchRequested(findText(), mode());
    accept();
}

} // namespace calvane
