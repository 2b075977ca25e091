/*
 * Shows a frameless, always-on-top splash picture that closes after kDisplayMs. Once
 * closeOnFirstInput is called, it also closes on the first mouse press or key press anywhere in
 * the application. Both paths end in finish, which runs once, stops the timer, removes the filter,
 * closes the window and emits finished.
 */
#include "SplashWindow.h"

#include "CalvanePicture.h"
#include "ScreenCentre.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>

namespace calvane {

SplashWindow::SplashWindow(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("AboutBox1"));
    setWindowTitle(QStringLiteral("Done"));
    setFixedSize(617, 331);

    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("splash_picture"));
    m_picture->setScaledContents(true);
    m_picture->setGeometry(rect());
    m_picture->setPixmap(splashPicture(size()));

    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("splash_label"));
    m_caption->setAlignment(Qt::AlignCenter);
    // The caption label covers the whole window on top of the picture, with its text centred in
    // white.
    m_caption->setGeometry(rect());
    QFont font = m_caption->font();
    font.setBold(true);
    font.setPointSize(24);
    m_caption->setFont(font);
    QPalette palette = m_caption->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    m_caption->setPalette(palette);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("splash_timer"));
    m_timer->setSingleShot(true);
    m_timer->setInterval(kDisplayMs);
    connect(m_timer, &QTimer::timeout, this, &SplashWindow::finish);
    m_timer->start();

    centreOnScreen(this);
}

void SplashWindow::closeOnFirstInput() {
    // Filters the events of every object in the application, not just this window's.
    qApp->installEventFilter(this);
}

bool SplashWindow::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::KeyPress:
        // The click or key still reaches its window: the user meant the program, not this.
        finish();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void SplashWindow::finish() {
    // The timer and an input can both arrive; m_done makes the second call do nothing, so finished
    // is emitted once.
    if (m_done)
        return;
    m_done = true;
    m_timer->stop();
    qApp->removeEventFilter(this);
    close();
    emit finished();
}

SplashWindow* showSplashOver(QWidget& mainWindow) {
    auto* splash = new SplashWindow(&mainWindow);
    // The window deletes itself after closing, so callers should not use the returned pointer
    // after finished.
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->closeOnFirstInput();
    splash->show();
    splash->raise();
    return splash;
}

} // namespace calvane
