/*
 * Runs the start-up device search in a non-modal, stay-on-top dialog and shows its progress.
 * search builds a DeviceContext from the application context and hands it to StartupDeviceSearch
 * with this window as its view. The search then calls back clear, addLine and stopRequested.
 * m_stop is set by CONTINUE, Escape or closing the window and is cleared when each search begins.
 * m_searching and the shared deviceOperationRunning flag keep a second search, or a search during
 * another device operation, from starting.
 */
#include "AttachedDevicesWindow.h"

#include "gui/AppContext.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace calvane {

AttachedDevicesWindow::AttachedDevicesWindow(AppContext& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint),
      m_context(context) {
    setObjectName(QStringLiteral("TForm5"));
    setWindowTitle(QStringLiteral("ATTACHED DEVICES"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("devlist"));
    QFont font = m_list->font();
    font.setPixelSize(16);
    m_list->setFont(font);
    m_list->setMinimumSize(420, 220);
    layout->addWidget(m_list, 1);
    auto* buttons = new QHBoxLayout;
    m_retry = new QPushButton(QStringLiteral("RETRY"), this);
    m_retry->setObjectName(QStringLiteral("retry_button"));
    m_retry->setToolTip(QStringLiteral("Search again for devices"));
    m_continue = new QPushButton(QStringLiteral("CONTINUE"), this);
    m_continue->setObjectName(QStringLiteral("continue_button"));
    m_continue->setToolTip(QStringLiteral("Continue on using the program"));
    buttons->addWidget(m_retry);
    buttons->addWidget(m_continue);
    layout->addLayout(buttons);
    connect(m_retry, &QPushButton::clicked, this, &AttachedDevicesWindow::search);
    connect(m_continue, &QPushButton::clicked, this, &AttachedDevicesWindow::continueClicked);
}

void AttachedDevicesWindow::showAndSearch() {
    adjustSize();
    // The window is centred on its owner; without a parent it keeps the position Qt gives it.
    if (const QWidget* owner = parentWidget())
        move(owner->geometry().center() - rect().center());
    show();
    raise();
    // The zero timer defers the blocking search until the event loop runs, so showAndSearch
    // returns to its caller first.
    QTimer::singleShot(0, this, &AttachedDevicesWindow::search);
}

void AttachedDevicesWindow::search() {
    // Events pumped during a search can reach here again (through the deferred timer, for
    // example), and such a call returns at once.
    if (m_searching || m_context.deviceOperationRunning)
        return;
    m_searching = true;
    m_stop = false;
    // The flag is raised before the ports are tried so other device operations keep off them, and
    // it is lowered only after StartupDeviceSearch returns.
    m_context.deviceOperationRunning = true;
    m_retry->setEnabled(false);
    DeviceContext context(m_context.serialLinks(), m_context.settings, m_context.deviceClock(),
                          nullptr, &m_context.channels);
    // Events run while the ports are tried: the list repaints and CONTINUE is heard.
    context.setPumpEvents([] { QCoreApplication::processEvents(); });
    // Each search replaces the devices found by the one before.
    m_found = StartupDeviceSearch(context, *this);
    m_context.deviceOperationRunning = false;
    m_retry->setEnabled(true);
    m_searching = false;
}

QStringList AttachedDevicesWindow::lines() const {
    QStringList out;
    for (int i = 0; i < m_list->count(); ++i)
        out << m_list->item(i)->text();
    return out;
}

void AttachedDevicesWindow::clear() {
    m_list->clear();
}

void AttachedDevicesWindow::addLine(const std::string& line) {
    m_list->addItem(QString::fromStdString(line));
    m_list->scrollToBottom();
}

bool AttachedDevicesWindow::stopRequested() {
    // A hidden main window counts as a stop request too, so the search winds down when the program
    // is closing.
    return m_stop || (parentWidget() && !parentWidget()->isVisible());
}

void AttachedDevicesWindow::continueClicked() {
    m_stop = true;
    hide();
}

void AttachedDevicesWindow::closeEvent(QCloseEvent* event) {
    // Closing is always allowed; a search under way ends after its current port.
    m_stop = true;
    event->accept();
}

void AttachedDevicesWindow::reject() {
    m_stop = true;
    QDialog::reject();
}

} // namespace calvane
