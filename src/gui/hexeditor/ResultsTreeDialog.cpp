/*
 * Builds a stay-on-top dialog holding a headerless tree and ABORT and CLOSE buttons, and centres
 * it on its screen each time it is shown. ABORT does not stop anything itself: it only sets the
 * flag that abortRequested reports, so a long listing must poll that flag between its steps. CLOSE
 * closes the dialog and leaves the flag as it is.
 */
#include "ResultsTreeDialog.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace calvane {

ResultsTreeDialog::ResultsTreeDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TOKBottomDlg"));
    setWindowTitle(QStringLiteral("STRING SEARCH"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("result_tree"));
    m_tree->setHeaderHidden(true);
    m_abortButton = new QPushButton(QStringLiteral("ABORT"), this);
    m_abortButton->setObjectName(QStringLiteral("abort_button"));
    m_closeButton = new QPushButton(QStringLiteral("CLOSE"), this);
    m_closeButton->setObjectName(QStringLiteral("close_button"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_abortButton);
    buttons->addWidget(m_closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tree, 1);
    layout->addLayout(buttons);

    connect(m_abortButton, &QPushButton::clicked, this, &ResultsTreeDialog::abort);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::close);
    resize(520, 420);
}

void ResultsTreeDialog::showEvent(QShowEvent* event) {
    // When the dialog has no screen yet, the primary screen is used. Subtracting rect().center()
    // puts the dialog's middle, not its top-left corner, on the centre of the free area, and the
    // move happens before the base class shows the window.
    if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

} // namespace calvane
