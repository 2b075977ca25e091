/*
 * Keeps a non-modal, stay-on-top log for device operations. addLine and report append lines and
 * first make sure the window is showing. setStatus fills the status label, setProgress shows and
 * fills the bar, and operationEnded hides the bar again. CONTINUE clears the list and the status
 * and hides the window, so the next line opens a fresh log.
 */
#include "DeviceMessageWindow.h"

#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace calvane {

DeviceMessageWindow::DeviceMessageWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("TForm6"));
    setModal(false);
    // Lines arrive while the user edits in real time: the window shows them without taking
    // the keyboard from the grid.
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* layout = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("dlg_list"));
    QFont font = m_list->font();
    font.setPixelSize(16);
    m_list->setFont(font);
    m_list->setMinimumSize(520, 260);
    layout->addWidget(m_list, 1);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status_line"));
    layout->addWidget(m_status);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progress_bar"));
    m_progress->setVisible(false);
    layout->addWidget(m_progress);
    m_continue = new QPushButton(QStringLiteral("CONTINUE"), this);
    m_continue->setObjectName(QStringLiteral("continue_button"));
    layout->addWidget(m_continue, 0, Qt::AlignHCenter);
    connect(m_continue, &QPushButton::clicked, this, &DeviceMessageWindow::continueClicked);
}

void DeviceMessageWindow::showWindow() {
    // A window that is already showing is neither moved nor raised, so a stream of lines leaves it
    // where it is.
    if (isVisible())
        return;
    if (!m_placed) {
        // Centred on the screen once; after that it stays where the user put it.
        adjustSize();
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
        m_placed = true;
    }
    show();
    raise();
}

void DeviceMessageWindow::addLine(const std::string& line) {
    showWindow();
    m_list->addItem(QString::fromStdString(line));
    m_list->scrollToBottom();
}

void DeviceMessageWindow::report(const QString& text, DeviceClock& clock) {
    // The prefix comes from the clock's local time, so each line shows when it was reported.
    addLine(TimeStampPrefix(clock.localTime()) + text.toStdString());
}

void DeviceMessageWindow::setStatus(const std::string& text) {
    m_status->setText(QString::fromStdString(text));
}

void DeviceMessageWindow::setProgress(int done, int total) {
    // A total of zero or less is ignored: the range stays as it was, and a hidden bar stays
    // hidden.
    if (total <= 0)
        return;
    m_progress->setRange(0, total);
    m_progress->setValue(done);
    m_progress->setVisible(true);
}

void DeviceMessageWindow::operationEnded() {
    m_progress->setVisible(false);
    // reset clears the value, so the next operation does not briefly show the old progress.
    m_progress->reset();
}

QStringList DeviceMessageWindow::lines() const {
    QStringList out;
    for (int i = 0; i < m_list->count(); ++i)
        out << m_list->item(i)->text();
    return out;
}

QString DeviceMessageWindow::status() const {
    return m_status->text();
}

void DeviceMessageWindow::continueClicked() {
    // Both the list and the status are cleared here, so when the window reopens it holds only
    // lines from the next operation.
    m_status->clear();
    m_list->clear();
    hide();
}

} // namespace calvane
