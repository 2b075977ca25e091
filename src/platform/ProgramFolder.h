#pragma once

#include <QString>

namespace calvane {

// The folder that holds "bins", "definitions", "tunes", the recent-files list and the link
// list: CALVANE_HOME when set; else the executable's folder when it is writable and not an
// installation (an unpacked copy); else the per-user data folder (chooseProgramFolder). The
// sub-folders are created when missing.
class ProgramFolder {
public:
    static ProgramFolder resolve();
    explicit ProgramFolder(QString path);

    const QString& path() const { return m_path; }
    QString file(const QString& name) const;
    QString bins() const { return file(QStringLiteral("bins")); }
    QString definitions() const { return file(QStringLiteral("definitions")); }
    QString tunes() const { return file(QStringLiteral("tunes")); }

    // Creates the sub-folders; false when one cannot be made.
    bool prepare() const;

private:
    QString m_path;
};

} // namespace calvane
