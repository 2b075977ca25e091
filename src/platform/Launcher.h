#pragma once

#include <QString>

namespace calvane {

// Starts other programs without waiting and without a shell: a calculator, the mail client.
// A failure is returned, never thrown.
class Launcher {
public:
    virtual ~Launcher() = default;
    virtual bool startCalculator() = 0;
    virtual bool composeMail(const QString& address, const QString& subject) = 0;
};

} // namespace calvane
