#pragma once

#include "Launcher.h"

namespace calvane {

// The calculator is the command in CALVANE_CALCULATOR, else the first one installed.
class QtLauncher : public Launcher {
public:
    bool startCalculator() override;
    bool composeMail(const QString& address, const QString& subject) override;
};

} // namespace calvane
