#pragma once

#include <QString>

namespace calvane {

// The folder that holds "bins", "definitions", "tunes", "reports" (the text files the
// analysis commands write), the recent-files list and the link list: CALVANE_HOME when set;
// else the executable's folder when it is writable and not an installation (an unpacked
// copy); else the per-user data folder (chooseProgramFolder). The sub-folders are created
// when missing.
class ProgramFolder {
public:
    static ProgramFolder resolve();
    explicit ProgramFolder(QString path);

    const QString& path() const { return m_path; }
    QString file(const QString& name) const;
    QString bins() const { return file(QStringLiteral("bins")); }
    QString definitions() const { return file(QStringLiteral("definitions")); }
    QString tunes() const { return file(QStringLiteral("tunes")); }
    QString reports() const { return file(QStringLiteral("reports")); }
    // Where the report file `name` is written: in "reports", which is made again when it went
    // missing since start-up.
    QString reportFile(const QString& name) const;

    // Creates the sub-folders; false when one cannot be made.
    bool prepare() const;

private:
    QString m_path;
};

} // namespace calvane
