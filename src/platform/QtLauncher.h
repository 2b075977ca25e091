#pragma once

#include "Launcher.h"

namespace calvane {

// The text viewer is the command in CALVANE_VIEWER, else the desktop's handler; the
// calculator the command in CALVANE_CALCULATOR, else the first one installed.
class QtLauncher : public Launcher {
public:
    bool openTextViewer(const QString& file) override;
    bool startCalculator() override;
    bool composeMail(const QString& address, const QString& subject) override;
};

} // namespace calvane
