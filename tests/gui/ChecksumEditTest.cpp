// The EEC checksum in the data editor, as a tuner meets it: the state beside the information
// label, the correction word kept right by a typed edit on real bins and carried into the
// saved file, undo bringing back every byte as opened, a bin whose checksum was not
// recognised left alone, and the Setup check box that turns the correction off.

#include "dataeditor/DataEditorWindow.h"
#include "main/MainWindow.h"
#include "setup/SetupWindow.h"
#include "support/ByteDifferences.h"
#include "support/ExampleEditors.h"
#include "support/MenuAction.h"
#include "support/TestApp.h"
#include "support/TypeIntoCell.h"
#include "widgets/GridView.h"

#include "defs/DefFile.h"
#include "image/Checksum.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <memory>
#include <set>

using namespace calvane;
using calvane::test::differences;
using calvane::test::fileBytes;
using calvane::test::menuAction;
using calvane::test::typeIntoCell;

namespace {
const QString kRealData = QStringLiteral(CALVANE_REALDATA_DIR);

// Volts per count of a 10-bit converter on 5 V.
constexpr const char* kVolts = "0.0048875855327468230694037145650049";

// A definition holding one tag row of 19 cells.
bool writeDefinition(const QString& path, std::vector<std::string> row) {
    DefFile def;
    def.cells().resize(2, kDefColumnCount);
    row.resize(kDefColumnCount);
    for (int col = 0; col < kDefColumnCount; ++col)
        def.cells().setCell(1, col, row[static_cast<std::size_t>(col)]);
    return SaveDefFile(def, path.toStdString()).ok();
}

// The part of an image the engine computer adds up: [first, end) of the saved file.
struct Summed {
    std::size_t first;
    std::size_t end;
};

// The oracle: the little-endian words of the ranges added up, modulo 0x10000.
std::uint16_t wordSum(const Bytes& bytes, const std::vector<Summed>& ranges) {
    unsigned sum = 0;
    for (const Summed& range : ranges)
        for (std::size_t i = range.first; i < range.end; i += 2)
            sum += bytes[i] | (bytes[i + 1] << 8);
    return static_cast<std::uint16_t>(sum);
}

struct StoredByte {
    std::uint32_t offset;
    std::uint8_t value;
};

struct RealBin {
    const char* file;
    const char* strategy; // the editor finds <strategy>.def in the definitions folder
    std::vector<std::string> tag;
    const char* typed; // into the tag's first cell
    std::vector<StoredByte> stored;
    std::uint32_t correction; // image offset of the correction word
    const char* label;
    std::vector<Summed> summed;
};

const std::vector<RealBin>& realBins() {
    static const std::vector<RealBin> bins = {
        // A9L: sensor volts as 16-bit counts, in the calibration behind pointer 8C00.
        {"A9L.BIN",
         "A9L",
         {"sensor_volts", "6C08", "2", "0", "0", "0", "0", "2", "4", "", "", "", "", "", "",
          "Table", kVolts, "1", "1"},
         "2.5", // 511.5 counts, truncated to 511
         {{0x6C08, 0xFF}, {0x6C09, 0x01}},
         0x000A,
         "checksum OK (2000\u20139FFF)",
         {{0x0000, 0x8000}}},
        // CBR2: a spark table of signed half degrees in bank 1, where the calibration
        // pointers lead. The editor saves the image, banks in slots 8, 1, 0, 9.
        {"CBR2.bin",
         "RZAU1",
         {"spark_adder", "E464", "1", "1", "0", "1", "0", "3", "8", "", "", "", "", "", "", "Table",
          "1", "1", "1"},
         "10",
         {{0xE464, 20}},
         0xE004,
         "checksum OK (banks 8,1,0,9)",
         {{0x00000, 0x0E000}, {0x0E000, 0x1A000}, {0x1C000, 0x2A000}, {0x2A000, 0x37F00}}},
        // NGIC9 (Australian Falcon): a byte of the calibration behind pointer 26DC in bank 1;
        // its banks are placed by position and summed by the family's own ranges.
        {"12AF_NGIC9A5.256k.bin",
         "NGIC9",
         {"cal_byte", "E6E0", "1", "0", "0", "0", "0", "1", "1", "", "", "", "", "", "", "Table",
          "1", "1", "1"},
         "10", // was 0x28
         {{0xE6E0, 10}},
         0xE004,
         "checksum OK (banks 8,1,0,9 AU)",
         {{0x00000, 0x0DF00}, {0x0E000, 0x1A000}, {0x1C000, 0x28000}, {0x2A000, 0x36000}}},
    };
    return bins;
}
} // namespace

class ChecksumEditTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::ExampleEditors> m_frame;

    QString home(const QString& name) const { return m_frame->home(name); }

    // `bin` in the bins folder holding `bytes`, opened from the main window, which is then
    // active for typing.
    DataEditorWindow* open(const QString& bin, const Bytes& bytes) {
        DataEditorWindow* editor = m_frame->open(bin, bytes);
        m_frame->main->activateWindow();
        if (!QTest::qWaitForWindowActive(m_frame->main.get()))
            qWarning("main window not active");
        return editor;
    }
    // The example bin with its correction word set as in a stock bin.
    static Bytes balancedExample() {
        auto balanced = fixChecksumInFile(test::ExampleEditors::example("eec4_a9l.bin"),
                                          {ChecksumKind::EecIv, 0x9FFF}, "eec4_a9l.bin");
        if (!balanced)
            qWarning("%s", balanced.message().c_str());
        return balanced ? *balanced : Bytes();
    }
    static QString checksumText(DataEditorWindow* editor) {
        auto* label = editor->findChild<QLabel*>("checksum_label");
        return label ? label->text() : QStringLiteral("<no checksum_label>");
    }
    static Bytes imageOf(DataEditorWindow* editor) {
        const auto bytes = editor->document().image().imageBytes();
        return Bytes(bytes.begin(), bytes.end());
    }
    bool typeAndReturn(DataEditorWindow* editor, const QString& text) {
        QWidget* cell = typeIntoCell(editor->gridView(), 1, 1, text);
        if (!cell)
            return false;
        QTest::keyClick(cell, Qt::Key_Return);
        return true;
    }
    bool saveFromFileMenu() {
        QAction* save = menuAction(m_frame->main.get(), QStringLiteral("File"), "Save1");
        if (!save)
            return false;
        save->trigger();
        return true;
    }

private slots:
    void init() {
        m_frame = std::make_unique<test::ExampleEditors>();
        QVERIFY(m_frame->app.dir.isValid());
    }
    void cleanup() { m_frame.reset(); }

    void aTypedEditOnARealBinKeepsTheSum_data() {
        QTest::addColumn<int>("index");
        for (std::size_t i = 0; i < realBins().size(); ++i)
            QTest::newRow(realBins()[i].file) << int(i);
    }
    void aTypedEditOnARealBinKeepsTheSum() {
        QFETCH(int, index);
        const RealBin& c = realBins()[static_cast<std::size_t>(index)];
        const QString source = kRealData + "/" + c.file;
        if (!QFile::exists(source))
            QSKIP("the shared real bins are not here");
        QVERIFY(writeDefinition(home(QStringLiteral("definitions/") + c.strategy + ".def"), c.tag));

        DataEditorWindow* editor = open(c.file, fileBytes(source));
        const QString bin = home(QStringLiteral("bins/") + c.file);
        QVERIFY(editor);
        QCOMPARE(checksumText(editor), QString::fromUtf8(c.label));
        const Bytes opened = imageOf(editor);
        QCOMPARE(wordSum(opened, c.summed), std::uint16_t(0));

        editor->showTag(QString::fromStdString(c.tag[0]));
        QVERIFY(typeAndReturn(editor, c.typed));
        QCOMPARE(checksumText(editor), QString::fromUtf8(c.label));
        QVERIFY(saveFromFileMenu());
        QVERIFY(!editor->isWindowModified());

        // On disk: the sum is 0 again, and only the typed cell and the correction word differ.
        const Bytes saved = fileBytes(bin);
        QCOMPARE(saved.size(), opened.size());
        QCOMPARE(wordSum(saved, c.summed), std::uint16_t(0));
        std::set<std::size_t> changed = differences(opened, saved);
        const bool wordChanged = changed.erase(c.correction) + changed.erase(c.correction + 1) > 0;
        QVERIFY(wordChanged);
        std::set<std::size_t> typedAt;
        for (const StoredByte& b : c.stored) {
            QCOMPARE(saved[b.offset], b.value);
            typedAt.insert(b.offset);
        }
        QVERIFY(changed == typedAt);

        // Undo Tag puts back the bytes as opened, the correction word with them.
        editor->findChild<QAction*>("undo_tag_button")->trigger();
        QVERIFY(imageOf(editor) == opened);
        QCOMPARE(checksumText(editor), QString::fromUtf8(c.label));
    }

    void aBinWithoutARecognisedChecksumChangesOnlyWhereTyped() {
        const Bytes original = test::ExampleEditors::example("eec4_a9l.bin");
        DataEditorWindow* editor = open("eec4_a9l.bin", original);
        const QString bin = home("bins/eec4_a9l.bin");
        QVERIFY(editor);
        QCOMPARE(checksumText(editor), QStringLiteral("checksum not recognised"));

        editor->showTag("spark_base_table"); // signed bytes in half degrees
        const std::uint32_t addr = editor->currentTag().addr;
        QVERIFY(typeAndReturn(editor, "-7.5"));
        QVERIFY(saveFromFileMenu());
        Bytes expected = original;
        expected[addr] = static_cast<std::uint8_t>(-15);
        QVERIFY(fileBytes(bin) == expected);
        QCOMPARE(checksumText(editor), QStringLiteral("checksum not recognised"));
    }

    void turnedOffInSetupTheWordIsLeftAsItWas() {
        const Bytes original = balancedExample();
        SetupWindow setup(m_frame->app.context);
        setup.show();
        auto* keep = setup.findChild<QCheckBox*>("keep_checksum");
        QVERIFY(keep);
        QVERIFY(keep->isChecked()); // on unless the user turns it off
        QTest::mouseClick(keep, Qt::LeftButton);
        QTest::mouseClick(setup.findChild<QPushButton*>("ok_button"), Qt::LeftButton);
        QVERIFY(!m_frame->app.context.settings.keepChecksum());

        // The word at CPU 0x200A is also what identifies the example's strategy: balanced,
        // the bin is not recognised by it, and the user links its definition.
        m_frame->app.dialogs.chooseAnswers = {0}; // OK: link a definition
        m_frame->app.dialogs.openAnswers = {home("definitions/A9L.def")};
        DataEditorWindow* editor = open("eec4_a9l.bin", original);
        const QString bin = home("bins/eec4_a9l.bin");
        QVERIFY(editor);
        QCOMPARE(checksumText(editor), QStringLiteral("checksum OK (2000\u20139FFF)"));
        editor->showTag("spark_base_table");
        const std::uint32_t addr = editor->currentTag().addr;
        QVERIFY(typeAndReturn(editor, "12"));
        QCOMPARE(checksumText(editor), QStringLiteral("checksum wrong (2000\u20139FFF)"));
        QVERIFY(saveFromFileMenu());
        Bytes expected = original;
        expected[addr] = 24;
        QVERIFY(fileBytes(bin) == expected);

        // Undo All: every byte as opened, the sum right again.
        editor->findChild<QAction*>("undo_all_button")->trigger();
        QVERIFY(imageOf(editor) == original);
        QCOMPARE(checksumText(editor), QStringLiteral("checksum OK (2000\u20139FFF)"));
    }
};

QTEST_MAIN(ChecksumEditTest)
#include "ChecksumEditTest.moc"
