#pragma once

#include <QWidget>

class QLabel;
class QTimer;

namespace calvane {

// Shown once at start-up; start-up waits for isDone() before creating anything else.
class SplashWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDisplayMs = 1750;

    explicit SplashWindow(QWidget* parent = nullptr);

    bool isDone() const { return m_done; }

signals:
    void finished();

private:
    void timerFired();

    QLabel* m_picture = nullptr;
    QLabel* m_caption = nullptr;
    QTimer* m_timer = nullptr;
    bool m_done = false;
};

using TAboutBox1 = SplashWindow;

} // namespace calvane
