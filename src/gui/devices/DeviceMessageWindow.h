#pragma once

#include "devices/DeviceContext.h"

#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace calvane {

// The device message window a data editor owns: time-stamped lines in `dlg_list`, a status
// line, the progress of a load and "CONTINUE". It stays on top and has no title-bar buttons,
// so it goes away only through CONTINUE.
class DeviceMessageWindow : public QDialog, public DeviceMessageSink {
    Q_OBJECT
public:
    explicit DeviceMessageWindow(QWidget* parent = nullptr);

    // DeviceMessageSink
    void showWindow() override;
    void addLine(const std::string& line) override;
    void setStatus(const std::string& text) override;
    void setProgress(int done, int total) override;

    // A line that did not come from a device operation (a data block's size): stamped with
    // the time as every line is.
    void report(const QString& text, DeviceClock& clock);
    // The progress bar shows only while an operation that counts frames runs.
    void operationEnded();

    QStringList lines() const;
    QString status() const;
    QListWidget* list() const { return m_list; }
    QPushButton* continueButton() const { return m_continue; }
    QProgressBar* progressBar() const { return m_progress; }

private:
    // "CONTINUE": the status line and the list are cleared and the window hidden.
    void continueClicked();

    QListWidget* m_list = nullptr;
    QLabel* m_status = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_continue = nullptr;
    bool m_placed = false;
};

using TForm6 = DeviceMessageWindow;

} // namespace calvane
