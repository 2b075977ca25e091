// Opening a four-bank bin with a 3,000-tag definition until the first tag is in the grid.
// Run offscreen: QT_QPA_PLATFORM=offscreen build-release/bin/calvane_gui_bench

#include "EditorBenchFrame.h"
#include "dataeditor/DataEditorWindow.h"

#include "defs/DefFile.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

using namespace calvane;
namespace fs = std::filesystem;

// The bundled four-bank example's definition grown to 3,000 tags with scalars spread over
// the calibration, so the tree and indexes hold as many rows as a large real definition.
void writeLargeDefinition(const fs::path& source, const fs::path& target) {
    DefFile def;
    if (!LoadDefFile(def, source))
        std::abort();
    def.setPath(target);
    TextGrid& cells = def.cells();
    int row = cells.rowCount();
    cells.resize(3001, kDefColumnCount);
    for (int k = 0; row <= 3000; ++row, ++k) {
        cells.setCell(row, colNAME, strprintf("scalar_%04d", k));
        cells.setCell(row, colADDR, hexAddr(static_cast<std::uint32_t>(0xE000 + 2 * k)));
        cells.setCell(row, colSIZE, "2");
        cells.setCell(row, colROWS, "1");
        cells.setCell(row, colCOLS, "1");
        cells.setCell(row, colTYPE, "Scalar");
        cells.setCell(row, colXMULT, "1");
        cells.setCell(row, colLEVEL, std::to_string(1 + k % 3));
    }
    if (!SaveDefFile(def, target))
        std::abort();
}

void BM_OpenFourBankBinUntilFirstTagShown(benchmark::State& state) {
    bench::EditorBenchFrame frame;
    const fs::path def = frame.home() / "large.def";
    writeLargeDefinition(fs::path(CALVANE_SOURCE_DIR) / "examples" / "definitions" / "QZX41.def",
                         def);
    const fs::path bin = frame.addExampleBin("eec5_four_bank.bin", "four.bin", def);
    MainWindow& window = frame.window;
    const QString path = QString::fromStdString(bin.string());
    for (auto _ : state) {
        window.DirectOpenVexo(path);
        DataEditorWindow* editor = window.lastDataEditor();
        if (!editor || editor->grid().rowCount() == 0)
            state.SkipWithError("the first tag was not shown");
        benchmark::DoNotOptimize(editor->grid().cell(0, 0));
        state.PauseTiming();
        window.closeAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenFourBankBinUntilFirstTagShown)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
