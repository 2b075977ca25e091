// The hex editor window on a 512 KB file, offscreen: opening until the first rows are ready
// or drawn, and SEARCH over the whole file. Run: QT_QPA_PLATFORM=offscreen calvane_gui_bench
#include "BenchSupport.h"
#include "gui/AppContext.h"
#include "hexeditor/HexEditorHost.h"
#include "hexeditor/HexEditorShared.h"
#include "hexeditor/HexEditorWindow.h"
#include "hexeditor/HexGridModel.h"
#include "support/FakeServices.h"

#include "defs/DefFile.h"
#include "defs/LinkList.h"
#include "settings/MemorySettingsStore.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QTableView>
#include <benchmark/benchmark.h>

namespace {

using namespace calvane;
namespace fs = std::filesystem;

// A host that opens nothing and gives no definition editor.
class NoHost : public HexEditorHost {
public:
    void openDirect(const QString&) override {}
    DefinitionEditorWindow* openDefinitionEditor() override { return nullptr; }
};

// Members are built in declaration order: the temporary home comes before the folder made from its
// path, and the context comes after the store and services it takes.
struct Setup {
    bench::TempFolder home;
    ProgramFolder folder{QString::fromStdString(home.path().string())};
    MemorySettingsStore store;
    test::ScriptedDialogs dialogs;
    test::RecordingLauncher launcher;
    test::MemoryClipboard clipboard;
    AppContext context{folder, store, dialogs, launcher, clipboard};
    HexEditorShared shared{nullptr};
    NoHost host;
    fs::path bin = home.path() / "large.bin";

    // With tags = 0 the bin has no definition. Otherwise tag k, in row k + 1, is 4 by 8 words, 64
    // bytes, 0x90 bytes apart from 0x100, so the last of 3,000 starts at 0x697F0. It is a Table
    // when k % 100 < tablePercent: 10 makes one tag in ten a Table, and 100 makes every tag a
    // Table.
    Setup(int tags, int tablePercent) {
        folder.prepare();
        if (!writeFileAtomic(bin, bench::makeLargeBin()))
            std::abort();
        if (tags == 0)
            return;
        DefFile def;
        def.cells().resize(tags + 1, kDefColumnCount);
        for (int k = 0; k < tags; ++k) {
            const int row = k + 1;
            def.cells().setCell(row, colNAME, strprintf("tag_%04d", k));
            def.cells().setCell(row, colADDR,
                                hexAddr(static_cast<std::uint32_t>(0x100 + 0x90 * k)));
            def.cells().setCell(row, colSIZE, "2");
            def.cells().setCell(row, colROWS, "4");
            def.cells().setCell(row, colCOLS, "8");
            def.cells().setCell(row, colTYPE, k % 100 < tablePercent ? "Table" : "Function");
        }
        const fs::path defPath = home.path() / "large.def";
        if (!SaveDefFile(def, defPath))
            std::abort();
        DefLinkList links;
        // The link list is loaded from the file the settings name and the bin is added to it, so
        // opening the bin finds large.def.
        links.LoadLinkList(context.settings.definitionFileName());
        links.AddLink(bin.string(), defPath.string());
    }
};

// Opened, and the first screen of rows asked for every role a cell is drawn with.
void fetchFirstRows(HexEditorWindow& window) {
    // Rows 0 to 40 over 17 columns, each asked for four roles, make 41 * 17 * 4 = 2788 data calls;
    // the count of valid answers keeps them from being dropped.
    HexGridModel* model = window.model();
    int filled = 0;
    for (int r = 0; r <= 40; ++r)
        for (int c = 0; c < 17; ++c)
            for (int role : {int(Qt::DisplayRole), int(Qt::BackgroundRole), int(Qt::ForegroundRole),
                             int(Qt::ToolTipRole)})
                filled += model->data(model->index(r, c), role).isValid();
    benchmark::DoNotOptimize(filled);
}

void BM_HexWindowOpen512k(benchmark::State& state) {
    // The benchmark arguments are the tag count and the table percentage, passed straight to
    // Setup.
    Setup setup(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const QString path = QString::fromStdString(setup.bin.string());
    for (auto _ : state) {
        HexEditorWindow window(setup.context, setup.host, setup.shared);
        window.resize(760, 520);
        // The opened file must show 0x8001 rows; any other count marks the run as an error.
        if (!window.openFile(path) || window.model()->rowCount() != 0x8001)
            state.SkipWithError("the file did not open as 0x8001 rows");
        fetchFirstRows(window);
        // Closing happens outside the timing, so only opening and the first rows are measured.
        state.PauseTiming();
        window.close();
        state.ResumeTiming();
    }
}
// No definition; 3,000 tags with one in ten a Table; 3,000 tags that are all Tables.
BENCHMARK(BM_HexWindowOpen512k)
    ->Args({0, 0})
    ->Args({3000, 10})
    ->Args({3000, 100})
    ->Unit(benchmark::kMillisecond);

// The same until the window has been laid out and painted once.
void BM_HexWindowOpenAndPaint512k(benchmark::State& state) {
    Setup setup(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const QString path = QString::fromStdString(setup.bin.string());
    for (auto _ : state) {
        HexEditorWindow window(setup.context, setup.host, setup.shared);
        window.resize(760, 520);
        window.openFile(path);
        window.show();
        // Grabbing makes the window lay itself out and paint before timing stops.
        const QPixmap shot = window.grab();
        benchmark::DoNotOptimize(shot.cacheKey());
        state.PauseTiming();
        window.close();
        // Events that the close posted are handled outside the timing, before the next window is
        // built.
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HexWindowOpenAndPaint512k)
    ->Args({0, 0})
    ->Args({3000, 10})
    ->Args({3000, 100})
    ->Unit(benchmark::kMillisecond);

// SEARCH on the window: every row compared, the list replaced, the first row scrolled to.
void BM_HexWindowByteSearch512k(benchmark::State& state, const char* text, HexSearchMode mode) {
    // The window is opened and shown once, outside the loop, so each iteration times runSearch
    // alone.
    Setup setup(0, 0);
    HexEditorWindow window(setup.context, setup.host, setup.shared);
    window.resize(760, 520);
    window.openFile(QString::fromStdString(setup.bin.string()));
    window.show();
    const QString find = QString::fromLatin1(text);
    for (auto _ : state) {
        window.runSearch(find, mode);
        // A search with no rows marks the run as an error.
        if (setup.shared.results().rows().empty())
            state.SkipWithError("nothing found");
    }
    state.counters["rows"] = static_cast<double>(setup.shared.results().rows().size());
}
// Each capture passes the search text and mode, and the rows counter shows how many rows the last
// search kept.
BENCHMARK_CAPTURE(BM_HexWindowByteSearch512k, bank_heads_byte, "FFFA27FE", HexSearchMode::Byte)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HexWindowByteSearch512k, one_byte, "FF", HexSearchMode::Byte)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HexWindowByteSearch512k, rare_pair, "0123", HexSearchMode::Byte)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HexWindowByteSearch512k, word, "2060", HexSearchMode::Word)
    ->Unit(benchmark::kMillisecond);

} // namespace
