/*
 * Builds the report viewer: a button row, a read-only, non-wrapping fixed-pitch text view and a
 * find bar that starts hidden, with shortcuts that act only inside this window. open reads the
 * file's bytes, keeps them as they are and shows them converted by fromAnsi. saveAs writes those
 * kept bytes, not the displayed text, so the copy matches the file byte for byte. findNext
 * searches from the text cursor and wraps once to the top. The event filter on the find box lets
 * Escape hide the bar and give focus back to the report text.
 */
#include "ReportWindow.h"

#include "platform/AnsiText.h"
#include "platform/Dialogs.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace calvane {

namespace {

// The QString goes through toStdString, so the path's std::string holds UTF-8.
std::filesystem::path toPath(const QString& path) {
    return std::filesystem::path(path.toStdString());
}

// Pairs of caption and pattern joined by bars, passed as the save dialog's filter in saveAs.
const QString kTextFilter = QStringLiteral("Text Files|*.txt|All Files|*.*");

} // namespace

ReportWindow::ReportWindow(Dialogs& dialogs, QString saveFolder, QWidget* parent)
    : QWidget(parent), m_dialogs(dialogs), m_saveFolder(std::move(saveFolder)) {
    setObjectName(QStringLiteral("report_window"));

    auto* saveAsButton = new QPushButton(tr("Save As..."), this);
    saveAsButton->setObjectName(QStringLiteral("save_as_button"));
    saveAsButton->setToolTip(tr("Save a copy of the report (Ctrl+Shift+S)"));
    // The button's tooltip names Ctrl+Shift+S, which the shortcut at the end of the constructor
    // binds to the same slot.
    connect(saveAsButton, &QPushButton::clicked, this, &ReportWindow::saveAs);
    auto* findButton = new QPushButton(tr("Find..."), this);
    findButton->setObjectName(QStringLiteral("find_button"));
    findButton->setToolTip(tr("Find text in the report (Ctrl+F)"));
    connect(findButton, &QPushButton::clicked, this, &ReportWindow::showFindBar);
    auto* commands = new QHBoxLayout;
    commands->addWidget(saveAsButton);
    commands->addWidget(findButton);
    commands->addStretch(1);

    // Reports line their columns up with blanks, so they read best in a fixed-pitch font.
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("report_text"));
    m_text->setReadOnly(true);
    // Keyboard selection is added so the cursor can be moved and text selected with keys even
    // though the view is read-only.
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Without wrapping, each report line stays on one screen line and its blank-aligned columns
    // stay lined up.
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    m_findBar = new QWidget(this);
    m_find = new QLineEdit(m_findBar);
    m_find->setObjectName(QStringLiteral("find_text"));
    m_find->setPlaceholderText(tr("Find"));
    // The filter catches Escape typed in the box; eventFilter hides the bar.
    m_find->installEventFilter(this);
    // Enter in the box runs the same search as the Next button and F3.
    connect(m_find, &QLineEdit::returnPressed, this, &ReportWindow::findNext);
    auto* next = new QPushButton(tr("Next"), m_findBar);
    next->setObjectName(QStringLiteral("find_next_button"));
    next->setToolTip(tr("The next match (F3)"));
    connect(next, &QPushButton::clicked, this, &ReportWindow::findNext);
    m_findStatus = new QLabel(m_findBar);
    m_findStatus->setObjectName(QStringLiteral("find_status"));
    auto* findRow = new QHBoxLayout(m_findBar);
    findRow->setContentsMargins(0, 0, 0, 0);
    findRow->addWidget(new QLabel(tr("Find:"), m_findBar));
    findRow->addWidget(m_find, 1);
    findRow->addWidget(next);
    findRow->addWidget(m_findStatus, 1);
    // The bar stays hidden until showFindBar, so the layout's bottom row is empty at first.
    m_findBar->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(commands);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_findBar);

    // Each QShortcut is a child of this window, and WidgetWithChildrenShortcut makes its keys act
    // only while focus is in this window or one of its children.
    const auto shortcut = [this](const QKeySequence& keys, auto slot) {
        auto* s = new QShortcut(keys, this);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence::Find, &ReportWindow::showFindBar);
    shortcut(QKeySequence::FindNext, &ReportWindow::findNext);
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), &ReportWindow::saveAs);
}

Status ReportWindow::open(const QString& file) {
    // On a read failure its status is returned as it is, before any member changes, so the
    // previous report stays shown.
    auto bytes = readFileBytes(toPath(file));
    if (!bytes)
        return bytes.status();
    // The bytes are kept for saveAs, which writes them back unchanged.
    m_bytes = std::move(*bytes);
    m_file = file;
    m_text->setPlainText(
        fromAnsi(std::string_view(reinterpret_cast<const char*>(m_bytes.data()), m_bytes.size())));
    // A message left over from searching the previous report would no longer apply.
    m_findStatus->clear();
    setWindowTitle(file);
    return Status::success();
}

QString ReportWindow::findStatus() const {
    return m_findStatus->text();
}

void ReportWindow::showFindBar() {
    m_findBar->show();
    // Focus goes to the box and its old text is selected, so typing replaces the previous search.
    m_find->setFocus(Qt::ShortcutFocusReason);
    m_find->selectAll();
}

bool ReportWindow::findNext() {
    const QString wanted = m_find->text();
    // An empty box neither searches nor changes the status line.
    if (wanted.isEmpty())
        return false;
    m_findStatus->clear();
    // QPlainTextEdit::find searches forward from the cursor, ignoring case by default, and selects
    // the match it finds.
    if (m_text->find(wanted))
        return true;
    // Nothing after the cursor: once more from the top.
    const QTextCursor before = m_text->textCursor();
    // Moving to Start drops the selection, so the second search covers the whole text from its
    // first character.
    m_text->moveCursor(QTextCursor::Start);
    if (m_text->find(wanted)) {
        m_findStatus->setText(tr("From the top again"));
        return true;
    }
    // Example: with "abc" selected and "xyz" nowhere in the report, the selection of "abc" is
    // restored and the status reads "Not found: xyz".
    m_text->setTextCursor(before);
    m_findStatus->setText(tr("Not found: %1").arg(wanted));
    return false;
}

bool ReportWindow::saveAs() {
    // The dialog opens in m_saveFolder and proposes the shown file's name without its folder.
    const QString chosen = m_dialogs.saveFile(this, tr("Save Report As"), kTextFilter, m_saveFolder,
                                              QFileInfo(m_file).fileName());
    // An empty name means the dialog was cancelled; nothing is written and the user is not told
    // anything.
    if (chosen.isEmpty())
        return false;
    // The bytes read by open are written, so the copy is independent of the fromAnsi conversion
    // used for display.
    if (const Status written = writeFileAtomic(toPath(chosen), m_bytes); !written) {
        m_dialogs.message(this, tr("Report not saved"), QString::fromStdString(written.message()));
        return false;
    }
    // Only after a successful write does the copy become the window's file, so the next Save As
    // proposes its name.
    m_file = chosen;
    setWindowTitle(chosen);
    return true;
}

bool ReportWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_find && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        m_findBar->hide();
        m_text->setFocus();
        // Returning true consumes the Escape so the find box does not receive it.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace calvane
