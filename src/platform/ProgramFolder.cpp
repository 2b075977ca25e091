#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace calvane {

ProgramFolder::ProgramFolder(QString path) : m_path(QDir::cleanPath(std::move(path))) {}

ProgramFolder ProgramFolder::resolve() {
    const QString home = qEnvironmentVariable("CALVANE_HOME");
    if (!home.isEmpty())
        return ProgramFolder(QDir(home).absolutePath());
    const QString exeFolder = QCoreApplication::applicationDirPath();
    if (QFileInfo(exeFolder).isWritable())
        return ProgramFolder(exeFolder);
    return ProgramFolder(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QString ProgramFolder::file(const QString& name) const {
    return QDir(m_path).filePath(name);
}

QString ProgramFolder::reportFile(const QString& name) const {
    QDir().mkpath(reports());
    return QDir(reports()).filePath(name);
}

bool ProgramFolder::prepare() const {
    QDir dir;
    bool ok = dir.mkpath(m_path);
    for (const char* sub : {"bins", "definitions", "tunes", "reports"})
        ok = dir.mkpath(file(QString::fromLatin1(sub))) && ok;
    return ok;
}

} // namespace calvane
