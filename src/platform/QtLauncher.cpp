/*
 * Starts helper programs detached from this process: a calculator named by CALVANE_CALCULATOR or
 * found on the search path, and a mail composer through a mailto link handed to the desktop. Each
 * returns whether starting succeeded.
 */
#include "QtLauncher.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>

namespace calvane {

namespace {
// The variable holds a program and fixed arguments separated by blanks, never text for a
// shell.
bool startFromVariable(const char* variable) {
    const QString command = qEnvironmentVariable(variable).trimmed();
    if (command.isEmpty())
        return false;
    // splitCommand honours quotes, so "calc --mode x" gives program "calc" with arguments "--mode"
    // and "x".
    QStringList words = QProcess::splitCommand(command);
    if (words.isEmpty())
        return false;
    const QString program = words.takeFirst();
    return QProcess::startDetached(program, words);
}
} // namespace

bool QtLauncher::startCalculator() {
    // A set variable is used even when empty or failing; the installed calculators are searched
    // only when it is unset, and the first found is started whatever the result.
    if (qEnvironmentVariableIsSet("CALVANE_CALCULATOR"))
        return startFromVariable("CALVANE_CALCULATOR");
    for (const char* name : {"gnome-calculator", "kcalc", "galculator", "xcalc", "calc.exe"}) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!program.isEmpty())
            return QProcess::startDetached(program, {});
    }
    return false;
}

bool QtLauncher::composeMail(const QString& address, const QString& subject) {
    QUrl url(QStringLiteral("mailto:") + address);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), subject);
    url.setQuery(query);
    return QDesktopServices::openUrl(url);
}

} // namespace calvane
