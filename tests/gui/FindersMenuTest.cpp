// The calibration finders of the data editor's tag popup, chosen from the popup as a person
// does: the code finders read the bin as its file holds it, the A/D channel list and Byte
// Compare the image as held; each report is written where the program writes it and compared
// with the core finder's text for the same bytes.

#include "support/ExampleEditors.h"

#include "analysis/ByteCompare.h"
#include "analysis/DumpMaf.h"
#include "analysis/FindDlog.h"
#include "analysis/FindFuel.h"
#include "analysis/FindIdle.h"
#include "analysis/FindInjectorSlopes.h"
#include "analysis/FindMaf.h"
#include "analysis/FindRegLoads.h"
#include "analysis/FindSpark.h"
#include "analysis/FindTxt.h"
#include "analysis/FindWot.h"
#include "defs/TagDef.h"

#include <QRegularExpression>
#include <QtTest>

#include <memory>

using namespace calvane;
using namespace calvane::analysis;
using namespace calvane::test;

namespace {

// Splits on '\n' and counts the lines in which the pattern matches anywhere, unless it is
// anchored. Text with no newline counts as one line, so empty text matches only a pattern that
// matches the empty string.
int linesMatching(const QString& text, const QString& pattern) {
    return static_cast<int>(text.split('\n').filter(QRegularExpression(pattern)).size());
}

// The image offset in ADDR of the definition's row `name`.
std::size_t addressOf(const DefFile& def, const std::string& name) {
    // Row 0 is skipped and the first row whose NAME cell equals `name` wins. Its ADDR cell is
    // parsed as hex, and std::stoul throws if that cell holds no hex digits.
    const TextGrid& rows = def.cells();
    for (int r = 1; r < rows.rowCount(); ++r)
        if (rows.cell(r, colNAME) == name)
            return std::stoul(rows.cell(r, colADDR), nullptr, 16);
    // 0 also stands for "no such row", so callers must check for 0 before using the result as an
    // offset.
    return 0;
}

// The definition held by the window's document, the one the finders and Byte Compare are handed.
const DefFile& definition(DataEditorWindow* editor) {
    return editor->document().definition();
}

} // namespace

// Drives the data editor's tag popup and checks the report files, the status message, the report
// viewer and the file dialogs that each choice leaves behind.
class FindersMenuTest : public QObject {
    Q_OBJECT

private:
    // Replaced before every test function and dropped after it, so bins, reports, dialog answers
    // and recorded calls never carry over between tests or data rows.
    std::unique_ptr<ExampleEditors> m_windows;

private slots:
    void init() {
        m_windows = std::make_unique<ExampleEditors>();
        // Every test writes bins and reports under this directory, and opening a window needs the
        // A9L definition, so both are checked before any test runs.
        QVERIFY(m_windows->app.dir.isValid());
        QVERIFY(QFile::exists(m_windows->home("definitions/A9L.def")));
    }
    // Destroying the editors here removes their files before the next row's init.
    void cleanup() { m_windows.reset(); }

    // Code planted only in the image a finder reads (the file on disk, or the image as held)
    // adds its lines to the report; the same code in the other one is not seen.
    void findersReadTheirImage_data() {
        // Adds the columns that fetchPlantedCode reads back: item, bin, whether the code goes into
        // the file on disk, offset, code bytes, report name and whether the viewer opens. Each row
        // gives its values in that order, followed by line and added.
        addPlantedCodeColumns();
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("added");

        // 0x38E3 × 3600 / 2^21: a 25 lb/h injector.
        QTest::newRow("injector slope loaded before a multiply")
            << "Find Injector Slopes"
            << "eec4_a9l.bin" << true << 0x100
            << QByteArray("\x08\x01\x00\x00\x00\x00\xA1\xE3\x38\x34\x6F", 11) << "inj.txt" << false
            << R"(^Addr: 00107 Data: 38E3 Conv: 24\.99)" << 1;
        // The pattern requires the five planted bytes to be echoed after "form:", so a match
        // proves the report came from the planted code.
        QTest::newRow("MAF table pointer set up from REG_F0")
            << "Find MAF Transfer Function"
            << "eec5_two_bank.bin" << true << 0x200 << QByteArray("\x45\x00\x03\xF0\x46", 5)
            << "maf.txt" << false
            << R"(^Addr=00204 \tMAF Transfer=[0-9A-F]{5} \tform: 45 00 03 F0 46$)" << 1;
        // Expects two added lines because the code is reported once in each of the finder's two
        // lists.
        QTest::newRow("spark table reached through REG_F8, in both lists")
            << "Find Spark Data"
            << "eec4_a9l.bin" << true << 0x100 << QByteArray("\x9B\xF8\x10\x00", 4) << "spark.txt"
            << false << R"(^\d+ code: 00100  offset: 00010  addr: )" << 2;
        // The report name is built from the bin's name, so a row for another bin would expect
        // another file.
        QTest::newRow("fuel reference, report named after the bin")
            << "Find Fuel Data"
            << "eec4_a9l.bin" << true << 0x100 << QByteArray("\x45\x24\x00\xF4\x3C", 5)
            << "eec4_a9l_fuel.txt" << false << R"(Offset: 00024 Addr: )" << 2;
        // Four equal words with 33 01 between the second and third make exactly one matching line
        // at 0100.
        QTest::newRow("idle speeds of 501 rpm around a separator")
            << "Find Idle"
            << "eec4_a9l.bin" << true << 0x100
            << QByteArray("\xA0\x3E\xA0\x3E\x33\x01\xA0\x3E\xA0\x3E", 10) << "idle.txt" << false
            << R"(^00100 i1=501\.000000 i2=501\.000000 i3=501\.000000 i4=501\.000000$)" << 1;
        // Offset 00012 comes from the third planted byte, and two lines are added, as in the spark
        // row.
        QTest::newRow("REG_FE load")
            << "Find REG_FE Loads"
            << "eec5_two_bank.bin" << true << 0x200 << QByteArray("\xA3\xFE\x12\x30", 4)
            << "reg_fe.txt" << false << R"(^\d+ code: 00200  offset: 00012  addr: )" << 2;
        // The same word is planted at 0100, 0102 and 0104, and the pattern accepts exactly those
        // three addresses, so three lines are added.
        QTest::newRow("shift points at 4500 rpm")
            << "Find WOT Shift Points"
            << "eec4_a9l.bin" << true << 0x100 << QByteArray("\x50\x46\x50\x46\x50\x46", 6)
            << "revs.txt" << false << R"(^010[024] 4500\.000000$)" << 3;
        // This is the one row whose code lives only in the image as held and whose report opens in
        // the viewer. At 0x103 the bytes 01 22 01 give param 01, and 22 01 read little-endian give
        // storage 0122.
        QTest::newRow("A/D channel list of the image as held, shown")
            << "Find EECIV DLog Params AD Channel Raw Input"
            << "eec4_a9l.bin" << false << 0x100
            << QByteArray("\x00\x20\x01\x01\x22\x01\x02\x24\x01\x03\x26\x01\x04\x28\x01", 15)
            << "dlog.txt" << true << R"(^Addr: 0103 Param: 01 Param Reg Storage: 0122$)" << 1;
    }
    // Opens the bin with the row's code planted, picks the item, and compares the report with the
    // core finder's text for the file bytes that hold the code. That proves the finder read the
    // copy the code was planted in.
    void findersReadTheirImage() {
        const PlantedCode row = fetchPlantedCode();
        QFETCH(QString, line);
        QFETCH(int, added);
        DataEditorWindow* editor = m_windows->openPlanted(row);
        QVERIFY(editor);
        const QString binPath = m_windows->home("bins/" + row.bin);

        QVERIFY(chooseFromTagPopup(editor, row.item));

        // An empty text means no report was written, and the failure message names the report that
        // is missing.
        const QString written = fileText(m_windows->report(row.report));
        QVERIFY2(!written.isEmpty(), qPrintable(row.report));
        // Rebuilds the image the program would hold from the given file bytes. Any item not tested
        // below falls through to the A/D channel finder, so a new row needs its own branch here.
        const auto expected = [&](const Bytes& file) -> QString {
            const BinImage image = ExampleEditors::held(binPath, file);
            const ImageBytes bytes = image.imageBytes();
            const std::filesystem::path path = binPath.toStdString();
            const DefFile& def = definition(editor);
            if (row.item == "Find Injector Slopes")
                return latin1(FindInjectorSlopes(bytes, path).text);
            if (row.item == "Find MAF Transfer Function")
                return latin1(FindMafTransferFunction(bytes, path).text);
            if (row.item == "Find Spark Data")
                return latin1(FindSparkData(bytes, path, def).text);
            if (row.item == "Find Fuel Data")
                return latin1(FindFuelData(bytes, path, def).text);
            if (row.item == "Find Idle")
                return latin1(FindIdle(bytes, path).text);
            if (row.item == "Find REG_FE Loads")
                return latin1(FindRegLoads(LoadRegister::FE, bytes, path, def).text);
            if (row.item == "Find WOT Shift Points")
                return latin1(FindWotShiftPoints(bytes).text);
            return latin1(FindDlogAdChannels(bytes, path).text);
        };
        QCOMPARE(written, expected(row.withCode));
        // Without this check the equality above could pass even if the planted code were ignored.
        // Here the lines matching `line` must rise by exactly `added` over the report for the
        // unchanged bytes.
        QCOMPARE(linesMatching(written, line), linesMatching(expected(row.original), line) + added);
        QCOMPARE(editor->messageText(), "Report written to " + m_windows->report(row.report));
        // The viewer gets the report only for rows that ask for it, and no row may raise a dialog.
        QCOMPARE(m_windows->shownReports(),
                 row.viewer ? QStringList{m_windows->report(row.report)} : QStringList{});
        QVERIFY(m_windows->app.dialogs.calls.isEmpty());
    }

    // The bin is deleted after the window opens it, so every finder that reads the file on disk
    // must do nothing. There are eleven items but only ten reports, because both MAF items write
    // maf.txt.
    void findersOfABinGoneFromDiskDoNothing() {
        DataEditorWindow* editor = m_windows->open("eec5_two_bank.bin");
        QVERIFY(QFile::remove(m_windows->home("bins/eec5_two_bank.bin")));
        for (const char* item :
             {"Find Injector Slopes", "Find MAF Transfer Function", "Find Spark Data",
              "Find Fuel Data", "Find Gear Ratio", "Find Idle", "Find REG_F4 Loads",
              "Find REG_FE Loads", "Find Torque and Speed Limiters", "Dump MAF To X, Y Text Output",
              "Find WOT Shift Points"})
            QVERIFY2(chooseFromTagPopup(editor, item), item);
        QVERIFY(m_windows->app.dialogs.calls.isEmpty());
        for (const char* report :
             {"inj.txt", "maf.txt", "spark.txt", "eec5_two_bank_fuel.txt", "gear.txt", "idle.txt",
              "reg_f4.txt", "reg_fe.txt", "spdtrq.txt", "revs.txt"})
            QVERIFY2(!QFile::exists(m_windows->report(report)), report);
    }

    // The file on disk cut short after the bin was opened: the finders read it padded to its
    // layout, and their report says so in its first line.
    void aReportOnAFileCutShortStartsWithItsWarning() {
        // The bin is loaded whole first. Then the file is cut to 0x100 bytes, so only the finder's
        // own read sees the short file.
        DataEditorWindow* editor = m_windows->open("eec4_a9l.bin");
        const Bytes whole = ExampleEditors::example("eec4_a9l.bin");
        writeFile(m_windows->home("bins/eec4_a9l.bin"),
                  Bytes(whole.begin(), whole.begin() + 0x100));

        QVERIFY(chooseFromTagPopup(editor, "Find Gear Ratio"));

        // The image spans 0000 to DFFF, so every offset from 0100 up is padding, and the warning
        // must be the report's first line.
        QCOMPARE(fileText(m_windows->report("gear.txt")).section('\n', 0, 0),
                 QStringLiteral("the file holds 256 bytes: values from image offset 0100 to DFFF "
                                "come from padding"));
    }

    void dumpMafWritesTheTableOfTheFile() {
        DataEditorWindow* editor = m_windows->open("eec4_a9l.bin");
        const std::size_t maf = addressOf(definition(editor), "maf_transfer_function");
        // 0 would mean the definition has no maf_transfer_function row, and the planting below
        // would then overwrite offset 0.
        QVERIFY(maf != 0);
        // The first breakpoint changed on disk: 0x1234.
        const Bytes changed = planted(ExampleEditors::example("eec4_a9l.bin"), maf, {0x34, 0x12});
        writeFile(m_windows->home("bins/eec4_a9l.bin"), changed);

        QVERIFY(chooseFromTagPopup(editor, "Dump MAF To X, Y Text Output"));

        const auto expected = DumpMafToXyText(
            ExampleEditors::held(m_windows->home("bins/eec4_a9l.bin"), changed).imageBytes(),
            definition(editor));
        QVERIFY(expected);
        const QString written = fileText(m_windows->report("maf.txt"));
        QCOMPARE(written, latin1(expected->text));
        QVERIFY(written.startsWith("1234\t"));
        // The dump must end 30 lines with a newline each, and it is not shown in the viewer.
        QCOMPARE(written.count('\n'), 30);
        QVERIFY(m_windows->shownReports().isEmpty());
    }

    // The second bin is the file the open image came from: only edits held in the window
    // differ from it.
    void byteCompareListsTheDifferencesFromTheChosenBin() {
        const Bytes original = ExampleEditors::example("eec4_a9l.bin");
        const std::size_t at = 0x100;
        const Bytes edited = planted(original, at, {0x34, 0x12});
        // Both planted bytes must differ from the original, or fewer than two difference lines
        // would be written.
        QVERIFY(original[at] != 0x34 && original[at + 1] != 0x12);
        // The window holds the edited bytes while the disk holds the original, and the open dialog
        // is answered with that original file.
        DataEditorWindow* editor = m_windows->open("eec4_a9l.bin", edited);
        writeFile(m_windows->home("bins/eec4_a9l.bin"), original);
        m_windows->app.dialogs.openAnswers = {m_windows->home("bins/eec4_a9l.bin")};

        QVERIFY(chooseFromTagPopup(editor, "Byte Compare"));

        const auto opened = m_windows->app.dialogs.callsOf("open");
        QCOMPARE(opened.size(), 1);
        // Byte Compare's dialog offers .BIN files only, unlike the Find Txt dialog below.
        QCOMPARE(opened.first().text, QStringLiteral("EEC Binary Files|*.BIN"));
        const Report expected = ByteCompare(
            ExampleEditors::held(m_windows->home("bins/eec4_a9l.bin"), edited).imageBytes(),
            ExampleEditors::held(m_windows->home("bins/eec4_a9l.bin"), original).imageBytes(),
            definition(editor));
        const QString written = fileText(m_windows->report("chgs.txt"));
        QCOMPARE(written, latin1(expected.text));
        const QStringList lines = written.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        // The first difference is at 0x100, going from the held byte 34 to the byte on disk.
        QVERIFY(lines.first().startsWith(QString::asprintf(" Addr: %05X From: 34 To: %02X ",
                                                           unsigned(at), unsigned(original[at]))));
        QVERIFY(m_windows->shownReports().isEmpty());
    }

    // A second bin of 256 bytes: only the bytes its file holds are compared, never the padding
    // its image is filled with, and the first line says by how much the lengths differ.
    void byteCompareWithAShorterBinComparesTheBytesItsFileHolds() {
        // XOR with 0xFF changes every byte value, so offset 0x80 is sure to differ.
        DataEditorWindow* editor = m_windows->open("eec4_a9l.bin");
        Bytes cut = ExampleEditors::example("eec4_a9l.bin");
        cut.resize(0x100);
        const std::uint8_t original = cut[0x80];
        cut[0x80] ^= 0xFF;
        writeFile(m_windows->home("bins/cut.bin"), cut);
        m_windows->app.dialogs.openAnswers = {m_windows->home("bins/cut.bin")};

        QVERIFY(chooseFromTagPopup(editor, "Byte Compare"));

        const QStringList lines =
            fileText(m_windows->report("chgs.txt")).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        // 57344 is the image length 0xE000, and 57344 − 256 = 57088. The second line reports the
        // one flipped byte.
        QCOMPARE(lines[0], QStringLiteral("Lengths differ: this image holds 57344 bytes, the other "
                                          "256 (57088 fewer); only the first 256 bytes are "
                                          "compared"));
        QVERIFY2(lines[1].startsWith(QString::asprintf(" Addr: 00080 From: %02X To: %02X ",
                                                       unsigned(original), unsigned(cut[0x80]))),
                 qPrintable(lines[1]));
    }

    void byteCompareCancelledWritesNothing() {
        DataEditorWindow* editor = m_windows->open("eec4_a9l.bin");
        // An empty answer is how the dialog reports a cancel, so no report is written and nothing
        // is shown.
        m_windows->app.dialogs.openAnswers = {QString()};
        QVERIFY(chooseFromTagPopup(editor, "Byte Compare"));
        QCOMPARE(m_windows->app.dialogs.callsOf("open").size(), 1);
        QVERIFY(!QFile::exists(m_windows->report("chgs.txt")));
        QVERIFY(m_windows->shownReports().isEmpty());
    }

    // The filter column holds the TxtFilter as an int, and chosen false makes the dialog answer
    // with a cancel.
    void findTxtCopiesTheRegisterLines_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("filter");
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("copied");
        QTest::newRow("REG_F4") << "Find Txt REG_F4" << int(TxtFilter::RegF4) << true
                                << "reg_f4.txt"
                                << "  2100: a3 f4 24 30    ld   R30,$24[REG_F4]\n";
        QTest::newRow("REG_F8 (spark)")
            << "Find Txt REG_F8 (spark)" << int(TxtFilter::RegF8Spark) << true << "reg_f8.txt"
            << "  2104: a3 f8 10 32    ld   R32,$10[REG_F8]\n";
        // This filter copies both the REG_F0 line and the REG_FE line from the listing.
        QTest::newRow("REG_FE (spark?): REG_F0 and REG_FE operands")
            << "Find Txt REG_FE (spark?)" << int(TxtFilter::RegFeSpark) << true << "reg_fe.txt"
            << "  2108: 45 00 03 f0 46 ad3w R46, F0, #0300\n"
               "  210D: b0 fe 34       ldb  R34, FE, #0\n";
        QTest::newRow("cancelled: an empty report, shown all the same")
            << "Find Txt REG_F8 (spark)" << int(TxtFilter::RegF8Spark) << false << "reg_f8.txt"
            << "";
    }
    void findTxtCopiesTheRegisterLines() {
        QFETCH(QString, item);
        QFETCH(int, filter);
        QFETCH(bool, chosen);
        QFETCH(QString, report);
        QFETCH(QString, copied);
        DataEditorWindow* editor = m_windows->open("eec4_a9l.bin");
        const QString listing = m_windows->home("bins/a9l.txt");
        const QByteArray source = "  2100: a3 f4 24 30    ld   R30,$24[REG_F4]\n"
                                  "  2104: a3 f8 10 32    ld   R32,$10[REG_F8]\n"
                                  "  2108: 45 00 03 f0 46 ad3w R46, F0, #0300\n"
                                  "  210D: b0 fe 34       ldb  R34, FE, #0\n"
                                  "  2110: ff             nop\n";
        // A five-line listing in which each filter selects a different set of lines, and the nop
        // line is copied by none of them.
        writeFile(listing, Bytes(source.begin(), source.end()));
        // When chosen is false the dialog returns an empty path, as on cancel.
        m_windows->app.dialogs.openAnswers = {chosen ? listing : QString()};

        QVERIFY(chooseFromTagPopup(editor, item));

        // Find Txt's dialog also offers All Files, since the listing is not a .BIN file.
        QCOMPARE(m_windows->app.dialogs.callsOf("open").first().text,
                 QStringLiteral("EEC Binary Files|*.BIN|All Files|*.*"));
        // The report exists and is shown even after a cancel. It is then empty, matching FindTxt
        // run on an empty listing.
        QVERIFY(QFile::exists(m_windows->report(report)));
        const QString written = fileText(m_windows->report(report));
        QCOMPARE(written, copied);
        QCOMPARE(written, latin1(FindTxt(static_cast<TxtFilter>(filter),
                                         chosen ? source.toStdString() : std::string())
                                     .text));
        QCOMPARE(m_windows->shownReports(), QStringList{m_windows->report(report)});
    }
};

// QTEST_MAIN runs the slots with init and cleanup around each one. The .moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(FindersMenuTest)
#include "FindersMenuTest.moc"
