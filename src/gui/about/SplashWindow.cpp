#include "SplashWindow.h"

#include "CalvanePicture.h"
#include "ScreenCentre.h"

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
    connect(m_timer, &QTimer::timeout, this, &SplashWindow::timerFired);
    m_timer->start();

    centreOnScreen(this);
}

void SplashWindow::timerFired() {
    m_done = true;
    close();
    emit finished();
}

} // namespace calvane
