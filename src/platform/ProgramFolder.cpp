/*
 * Resolves the program's data folder and builds paths inside it. resolve gathers CALVANE_HOME, the
 * executable's folder with its writability, and the per-user data folder, and lets
 * chooseProgramFolder pick; the other members join names onto the cleaned path.
 */
#include "ProgramFolder.h"

#include "app/ProgramFolderChoice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace calvane {

ProgramFolder::ProgramFolder(QString path) : m_path(QDir::cleanPath(std::move(path))) {}

ProgramFolder ProgramFolder::resolve() {
    const QString exeFolder = QCoreApplication::applicationDirPath();
    const ProgramFolderCandidates candidates{
        qEnvironmentVariable("CALVANE_HOME").toStdString(), exeFolder.toStdString(),
        QFileInfo(exeFolder).isWritable(),
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString()};
    const QString chosen = QString::fromStdString(chooseProgramFolder(candidates).string());
    return ProgramFolder(QDir(chosen).absolutePath());
}

QString ProgramFolder::file(const QString& name) const {
    return QDir(m_path).filePath(name);
}

QString ProgramFolder::reportFile(const QString& name) const {
    // mkpath runs on every call, so a reports folder deleted since start-up exists again before
    // its file path is returned.
    QDir().mkpath(reports());
    return QDir(reports()).filePath(name);
}

bool ProgramFolder::prepare() const {
    QDir dir;
    bool ok = dir.mkpath(m_path);
    // ok is combined after each mkpath, so every sub-folder is still tried after one fails.
    for (const char* sub : {"bins", "definitions", "tunes", "reports"})
        ok = dir.mkpath(file(QString::fromLatin1(sub))) && ok;
    return ok;
}

} // namespace calvane
