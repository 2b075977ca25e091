#pragma once

// The frame the editor benchmarks open bins in: a shown main window over a fresh program
// folder, with scripted services and in-memory settings.

#include "BenchSupport.h"
#include "gui/AppContext.h"
#include "main/MainWindow.h"
#include "support/FakeServices.h"

#include "defs/LinkList.h"
#include "settings/MemorySettingsStore.h"

#include <filesystem>

namespace calvane::bench {

class EditorBenchFrame {
public:
    EditorBenchFrame() { window.show(); }

    std::filesystem::path home() const { return dir.path(); }
    // The bundled example bin copied into the bins folder as `name`, linked to `definition`.
    std::filesystem::path addExampleBin(const char* example, const char* name,
                                        const std::filesystem::path& definition) {
        const std::filesystem::path bin = home() / "bins" / name;
        std::filesystem::copy_file(
            std::filesystem::path(CALVANE_SOURCE_DIR) / "examples" / "bins" / example, bin);
        DefLinkList links;
        links.LoadLinkList(home() / "eec_def.cfg");
        links.AddLink(bin.string(), definition.string());
        return bin;
    }

private:
    static ProgramFolder prepared(const std::filesystem::path& path) {
        ProgramFolder folder(QString::fromStdString(path.string()));
        folder.prepare();
        return folder;
    }

    TempFolder dir;
    ProgramFolder folder = prepared(dir.path());
    MemorySettingsStore store;

public:
    test::ScriptedDialogs dialogs;
    test::RecordingLauncher launcher;
    test::MemoryClipboard clipboard;
    AppContext context{folder, store, dialogs, launcher, clipboard};
    MainWindow window{context};
};

} // namespace calvane::bench
