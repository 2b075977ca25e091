#pragma once

#include <QWidget>

class QLabel;
class QTimer;

namespace calvane {

// Shown once at start-up over the main window, which is usable meanwhile: it closes when its
// timer fires or at the first mouse click or key press anywhere in the program.
class SplashWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDisplayMs = 1750;

    explicit SplashWindow(QWidget* parent = nullptr);

    bool isDone() const { return m_done; }
    // From now on the first click or key press anywhere in the application closes it.
    void closeOnFirstInput();

signals:
    void finished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void finish();

    QLabel* m_picture = nullptr;
    QLabel* m_caption = nullptr;
    QTimer* m_timer = nullptr;
    bool m_done = false;
};

using TAboutBox1 = SplashWindow;

// Start-up: the splash over `mainWindow` (shown already), owned by it and gone once it closes.
SplashWindow* showSplashOver(QWidget& mainWindow);

} // namespace calvane
