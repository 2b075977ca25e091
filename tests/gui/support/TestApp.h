#pragma once

#include "support/FakeServices.h"

#include "gui/AppContext.h"
#include "platform/ProgramFolder.h"
#include "settings/MemorySettingsStore.h"

#include <QTemporaryDir>

namespace calvane::test {

// What a window test hands the windows: a fresh program folder with its sub-folders, an
// in-memory settings store and scripted services.
struct TestApp {
    TestApp() : context(prepared(dir), store, dialogs, launcher, clipboard) {}

    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    MemorySettingsStore store;
    ScriptedDialogs dialogs;
    RecordingLauncher launcher;
    MemoryClipboard clipboard;
    AppContext context;

private:
    static ProgramFolder prepared(const QTemporaryDir& folder) {
        ProgramFolder programFolder(folder.path());
        programFolder.prepare();
        return programFolder;
    }
};

} // namespace calvane::test
