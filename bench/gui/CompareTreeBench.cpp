// A data editor comparing a four-bank bin through a 3,000-tag definition: how long the tree's
// marks, the "Changed Only" filter and the counts take to follow one edit (the comparison
// included). Run offscreen: QT_QPA_PLATFORM=offscreen build-release/bin/calvane_gui_bench

#include "EditorBenchFrame.h"
#include "dataeditor/DataEditorCompare.h"
#include "dataeditor/DataEditorWindow.h"

#include "defs/DefFile.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

using namespace calvane;
namespace fs = std::filesystem;

// 3,000 word Scalars, one every 0x4A bytes over the four banks' 0x38000.
void writeSpreadDefinition(const fs::path& target) {
    // Row 0 is the header and tag k goes in row k + 1; names cycle through the six prefixes, so k
    // = 7 gives "spark_word_0007". The last address, 0x4A * 2999 = 0x362E6, stays inside 0x38000.
    DefFile def;
    TextGrid& cells = def.cells();
    cells.resize(3001, kDefColumnCount);
    def.setHeaderRow();
    static constexpr const char* prefixes[] = {"fuel_", "spark_", "maf_", "trans_", "egr_", "x_"};
    for (int k = 0; k < 3000; ++k) {
        const int row = k + 1;
        cells.setCell(row, colNAME, strprintf("%sword_%04d", prefixes[k % 6], k));
        cells.setCell(row, colADDR, hexAddr(static_cast<std::uint32_t>(0x4A * k)));
        cells.setCell(row, colSIZE, "2");
        cells.setCell(row, colROWS, "1");
        cells.setCell(row, colCOLS, "1");
        cells.setCell(row, colTYPE, "Scalar");
        cells.setCell(row, colXMULT, "1");
    }
    // Without the saved definition there is nothing to measure, so a failed save ends the program.
    if (!SaveDefFile(def, target))
        std::abort();
}

// Looks in each top-level menu for the item named "Compare1", then in its submenu for the action
// named name; it returns nullptr when none matches.
QAction* compareItem(DataEditorWindow* editor, const char* name) {
    for (QAction* top : editor->menuBar()->actions())
        if (top->menu())
            for (QAction* item : top->menu()->actions())
                if (item->objectName() == QLatin1String("Compare1"))
                    for (QAction* sub : item->menu()->actions())
                        if (sub->objectName() == QLatin1String(name))
                            return sub;
    return nullptr;
}

void BM_CompareTreeRefreshFourBanks3000Tags(benchmark::State& state) {
    bench::EditorBenchFrame frame;
    const fs::path def = frame.home() / "spread.def";
    writeSpreadDefinition(def);
    const fs::path bin = frame.addExampleBin("eec5_four_bank.bin", "four.bin", def);
    Bytes other = *readFileBytes(bin);
    // Starting at 0x2000, one byte in every 97 is changed; since tags are 0x4A bytes apart, most
    // tags, but not every one, take at least one changed byte.
    for (std::size_t i = 0x2000; i < other.size(); i += 97)
        other[i] ^= 0x5A; // most tags differ
    const fs::path otherPath = frame.home() / "bins" / "other.bin";
    if (!writeFileAtomic(otherPath, other))
        std::abort();
    MainWindow& window = frame.window;
    test::ScriptedDialogs& dialogs = frame.dialogs;
    window.DirectOpenVexo(QString::fromStdString(bin.string()));
    DataEditorWindow* editor = window.lastDataEditor();
    // No editor means no search, and both cases end in the same skip.
    QAction* otherBin = editor ? compareItem(editor, "CompareOtherBin1") : nullptr;
    if (!otherBin) {
        state.SkipWithError("no data editor with Binary Files > Compare");
        return;
    }
    // The queued answer is taken by the open dialog that triggering otherBin shows, choosing the
    // changed bin.
    dialogs.openAnswers.push_back(QString::fromStdString(otherPath.string()));
    otherBin->trigger();
    // "Changed Only" is set before timing, so each refresh also applies the filter.
    compareItem(editor, "CompareChangedOnly1")->trigger();
    if (editor->compare()->comparison().tags.size() < 1000)
        state.SkipWithError("the bins did not differ in most tags");
    // Only the refresh is timed; the comparison was set up once above.
    for (auto _ : state)
        editor->compare()->refresh();
    state.counters["differing_tags"] =
        static_cast<double>(editor->compare()->comparison().tags.size());
}
BENCHMARK(BM_CompareTreeRefreshFourBanks3000Tags)->Unit(benchmark::kMillisecond);

} // namespace
