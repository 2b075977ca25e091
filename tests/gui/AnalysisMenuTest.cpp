// The code-analysis items of the data editor's tag popup, chosen from the popup as a person
// does: each report is written into the reports folder, from the bin as stored or the image as
// held, and shown in the program's report window; the EEC-IV listing fills the
// STRING SEARCH tree; the ported definition opens unsaved in a window titled auto_gen.def.

#include "dataeditor/DataEditorWindow.h"
#include "defeditor/DefinitionEditorWindow.h"
#include "defeditor/TagGridModel.h"
#include "hexeditor/ResultsTreeDialog.h"
#include "support/ExampleEditors.h"

#include "analysis/AnalysisReports.h"
#include "image/BinImage.h"
#include "util/FileIO.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

using namespace calvane;
using namespace calvane::analysis;
using namespace calvane::test;

namespace {
// Splits a report at each newline, so a text that ends in a newline gives a last empty entry; the
// anchored patterns used with filter never match that empty entry.
QStringList lines(const QString& text) {
    return text.split('\n');
}

// Scans all top-level widgets, not children of a data editor, so a definition window is found
// wherever it is parented; hidden windows are skipped, and only an exact title match counts.
QList<DefinitionEditorWindow*> definitionEditorsTitled(const QString& title) {
    QList<DefinitionEditorWindow*> found;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* editor = qobject_cast<DefinitionEditorWindow*>(widget))
            if (editor->windowTitle() == title && editor->isVisible())
                found << editor;
    return found;
}
} // namespace

// Each test drives an analysis item through the tag popup as a user would, then checks the report
// file, status text, shown reports and dialog calls against the same analysis run directly on the
// expected image.
class AnalysisMenuTest : public QObject {
    Q_OBJECT

private:
    // Rebuilt in init and dropped in cleanup, so every test function starts with fresh folders, a
    // fresh dialog log and no windows left from an earlier test.
    std::unique_ptr<ExampleEditors> m_windows;

    QString home(const QString& name) const { return m_windows->home(name); }
    DataEditorWindow* open(const QString& bin, const Bytes& onDisk = {}) {
        return m_windows->open(bin, onDisk);
    }
    Bytes example(const QString& bin) const { return ExampleEditors::example(bin); }
    // Builds the image a window would hold for this path and these file bytes, so expected reports
    // can be computed apart from the window.
    BinImage held(const QString& path, const Bytes& file) const {
        return ExampleEditors::held(path, file);
    }
    // Expected reports use the definition the editor itself loaded, so any difference from the
    // written report comes from the image bytes alone.
    const DefFile& definition(DataEditorWindow* editor) const {
        return editor->document().definition();
    }

private slots:
    // Fails at once when the temporary home or the A9L definition is missing, before any item is
    // chosen.
    void init() {
        m_windows = std::make_unique<ExampleEditors>();
        QVERIFY(m_windows->app.dir.isValid());
        QVERIFY(QFile::exists(home("definitions/A9L.def")));
    }
    void cleanup() { m_windows.reset(); }

    // Only plain actions are listed; submenus are skipped.
    void thePopupOffersTheAnalysisItems() {
        DataEditorWindow* editor = open("eec4_a9l.bin");
        QVERIFY(editor);
        auto* popup = editor->findChild<QMenu*>("tag_popup");
        QVERIFY(popup);
        QStringList items;
        // Each entry joins text and object name, so the whole list fixes the order, every text
        // (including the double space in the Find Like item) and every object name as they stand.
        for (QAction* action : popup->actions())
            if (!action->menu())
                items << action->text() + "=" + action->objectName();
        QCOMPARE(items, (QStringList{
                            "Refresh=Refresh1",
                            "Open New Binary File=OpenNewBinaryFile1",
                            "Open Address in Binary Explorer=OpenAddressinBinaryExplorer1",
                            "Create New DEF File From Bin=CreateDEFFile1",
                            "Hex Editor=HexEditor1",
                            "Edit MAF Transfer Function=EditMAFTransferFunction1",
                            "Show ASM Trends For EEC-V=ListASMCodeForEECV1",
                            "Show ASM Trends For EEC-IV=ListASMCodeforEECIV1",
                            "Show REG_00 CMPB Loads=ShowREG00CMPBLoads1",
                            "Show 0x45 Loads=Show0x45Loads1",
                            "Find Injector Slopes=Find2002InjectorSlopes1",
                            "Find MAF Transfer Function=FindMAFTransferFunction1",
                            "Find Spark Data=FindSparkData1",
                            "Find Fuel Data=FindFuelData1",
                            "Find Gear Ratio=FindGearRatio1",
                            "Find Idle=FindIdle1",
                            "Find REG_F4 Loads=FindREGF4Loads1",
                            "Find REG_FE Loads=FindREGFELoads1",
                            "Find Torque and Speed Limiters=FindTorqueandSpeedLimiters1",
                            "Dump MAF To X, Y Text Output=DumpMAFToXYTextOutput1",
                            "Byte Compare=ByteCompare1",
                            "Find WOT Shift Points=FindWOTShiftPoints1",
                            "Find Txt REG_F4=FindTxtREGFE1",
                            "Find Txt REG_F8 (spark)=FindTxtREGF8spark1",
                            "Find Txt REG_FE (spark?)=FindTxtREGFEspark1",
                            "Find EECIV DLog Params AD Channel Raw Input="
                            "FindEECIVDLogParamsADChannelRawInput1",
                            "Get Switch From Text=GetSwitchFromText1",
                            "Find Like  EEC4 Processors This Folder=FindLikeProcessorsThisFolder1",
                            "Parse LOOM1 LST File=ParseLOOM1LSTFile1",
                            "Make Jump Table Dir List=MakeJumpTableDirList1",
                        }));
    }

    // Each listing reads either the bin as its file holds it now or the image as the window
    // holds it: an instruction planted in the one it reads (and not in the other) is listed.
    void listingsReadTheirImage_data() {
        // Each row gives, in this order, the item text, the bin, a flag, an offset, the bytes
        // planted there, the report file name and whether the report window shows it, then the one
        // line the listing must hold.
        addPlantedCodeColumns();
        QTest::addColumn<QString>("line");

        // The pattern expects the four bytes at 0x200 to be listed as ld REG_40,$70[REG_F8],
        // tagged with the address F4E0 and the name spark_base_table; the two-digit field at the
        // start of the line is not fixed.
        QTest::newRow("EEC-V trends: indexed load through REG_F8")
            << "Show ASM Trends For EEC-V"
            << "eec5_two_bank.bin" << true << 0x200 << QByteArray("\xA3\xF8\x70\x40", 4)
            << "eec5_two_bank.TXT" << true
            << R"(^  \d\d 0200  ld REG_40,\$70\[REG_F8\]  F4E0  spark_base_table$)";
        QTest::newRow("EEC-IV trends: indexed load through REG_F4")
            << "Show ASM Trends For EEC-IV"
            << "eec4_a9l.bin" << true << 0x100 << QByteArray("\xA3\xF4\x24\x30", 4) << "asm.txt"
            << true << R"(^  \d\d 0100  ld REG_30,\$24\[REG_F4\]  6FFA  y_fuel_load$)";
        // The viewer flag is false here, so the report is written but the report window must show
        // nothing.
        QTest::newRow("REG_00 compares through REG_F6, no viewer")
            << "Show REG_00 CMPB Loads"
            << "eec5_two_bank.bin" << true << 0x300 << QByteArray("\x9B\xF6\x02\x00", 4)
            << "asm.txt" << false
            << R"(^  \d\d 0300  cmpb REG_00,\$0002\[REG_F6\]  F36A data=0x[0-9A-F]{2} )"
               R"(idle_rpm_neutral$)";
        QTest::newRow("0x45 loads of the image as held")
            << "Show 0x45 Loads"
            << "eec4_a9l.bin" << false << 0x100 << QByteArray("\x45\x24\x00\xF4\x30", 5)
            << "eec4_a9l.bin_add45" << true
            << R"(^Code: 0100 add REG_30, REG_F4, #\$0024 addr=8FFA cols:0 y_fuel_load$)";
        // Seven bytes at 0x1FC; the only line checked is the word entry printed as 2400.
        QTest::newRow("jump table of the image as held")
            << "Make Jump Table Dir List"
            << "eec4_a9l.bin" << false << 0x1FC << QByteArray("\x00\x24\x00\xC9\x00\x00\xCA", 7)
            << "jump.txt" << true << R"(^word        2400$)";
    }
    // The editor opens with code planted as the row says. The report must equal the analysis of
    // the planted image and differ from the analysis of the unplanted one, which shows both that
    // the item read that image and that the planted bytes changed the output.
    void listingsReadTheirImage() {
        const PlantedCode row = fetchPlantedCode();
        QFETCH(QString, line);
        DataEditorWindow* editor = m_windows->openPlanted(row);
        QVERIFY(editor);
        const QString binPath = home("bins/" + row.bin);

        // The return value must be true; every test checks it after choosing an item.
        QVERIFY(chooseFromTagPopup(editor, row.item));

        const QString written = fileText(m_windows->report(row.report));
        QVERIFY2(!written.isEmpty(), qPrintable(row.report));
        // withCode holds the bytes with the code planted and original holds them without it; both
        // are turned into held images of the same path.
        const BinImage seen = held(binPath, row.withCode);
        const BinImage unseen = held(binPath, row.original);
        // Picks the analysis by item text; any item not named falls through to the jump table. The
        // EEC-IV analysis returns a listing, so its text sits under report.
        const auto expected = [&](const BinImage& image) -> std::string {
            const ImageBytes bytes = image.imageBytes();
            const std::filesystem::path path = binPath.toStdString();
            if (row.item == "Show ASM Trends For EEC-V")
                return AsmTrendsEecv(bytes, path, definition(editor)).text;
            if (row.item == "Show ASM Trends For EEC-IV")
                return AsmTrendsEeciv(bytes, path, definition(editor)).report.text;
            if (row.item == "Show REG_00 CMPB Loads")
                return Reg00CmpbLoads(bytes, path, definition(editor)).text;
            if (row.item == "Show 0x45 Loads")
                return Add45Loads(bytes, path, definition(editor)).text;
            return JumpTableDirList(bytes).text;
        };
        QCOMPARE(written, latin1(expected(seen)));
        QVERIFY(written != latin1(expected(unseen)));
        const QRegularExpression pattern(line);
        // Exactly one matching line, so an instruction listed twice or not at all fails.
        QCOMPARE(lines(written).filter(pattern).size(), 1);
        QCOMPARE(editor->messageText(), "Report written to " + m_windows->report(row.report));
        QCOMPARE(m_windows->shownReports(),
                 row.viewer ? QStringList{m_windows->report(row.report)} : QStringList{});
        // Any dialog the fixture did not expect fails the row, even after a correct report.
        QVERIFY(m_windows->app.dialogs.unexpected.isEmpty());
    }

    // After the bin file is deleted under an open editor, each of the four items must return
    // without any effect.
    void listingsOfABinGoneFromDiskDoNothing() {
        DataEditorWindow* editor = open("eec5_two_bank.bin");
        QVERIFY(QFile::remove(home("bins/eec5_two_bank.bin")));
        for (const char* item : {"Show ASM Trends For EEC-V", "Show ASM Trends For EEC-IV",
                                 "Show REG_00 CMPB Loads", "Create New DEF File From Bin"})
            QVERIFY2(chooseFromTagPopup(editor, item), item);
        // Not even the file chooser of Create New DEF File From Bin may appear.
        QVERIFY(m_windows->app.dialogs.calls.isEmpty());
        QVERIFY(m_windows->shownReports().isEmpty());
        // An empty name gives the reports folder itself, which must hold no files.
        QCOMPARE(QDir(m_windows->report("")).entryList(QDir::Files), QStringList{});
        QVERIFY(!editor->findChild<ResultsTreeDialog*>());
        QVERIFY(definitionEditorsTitled("auto_gen.def").isEmpty());
    }

    void theEecivListingFillsTheStringSearchTree() {
        // The load is planted in the bytes given as the file on disk.
        const Bytes bin = planted(example("eec4_a9l.bin"), 0x100, {0xA3, 0xF4, 0x24, 0x30});
        DataEditorWindow* editor = open("eec4_a9l.bin", bin);
        QVERIFY(chooseFromTagPopup(editor, "Show ASM Trends For EEC-IV"));

        // The listing opens a results dialog as a child of the editor; it must be visible and not
        // modal, and it is titled with the bin's full path.
        auto* dialog = editor->findChild<ResultsTreeDialog*>();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->isModal());
        QCOMPARE(dialog->windowTitle(), home("bins/eec4_a9l.bin"));
        const EecivListing listing =
            AsmTrendsEeciv(held(home("bins/eec4_a9l.bin"), bin).imageBytes(),
                           home("bins/eec4_a9l.bin").toStdString(), definition(editor));
        QTreeWidget* tree = dialog->tree();
        // The tree must hold eight groups, and each root and child must match the listing's group
        // name and lines in the same order.
        QCOMPARE(tree->topLevelItemCount(), 8);
        for (int r = 0; r < 8; ++r) {
            const QTreeWidgetItem* root = tree->topLevelItem(r);
            const RegisterGroup& group = listing.groups[static_cast<std::size_t>(r)];
            QCOMPARE(root->text(0), latin1(group.name));
            QCOMPARE(root->childCount(), static_cast<int>(group.lines.size()));
            for (int c = 0; c < root->childCount(); ++c)
                QCOMPARE(root->child(c)->text(0), latin1(group.lines[static_cast<std::size_t>(c)]));
        }
        // REG_F4 holds its own pointer line and the planted load.
        const QTreeWidgetItem* f4 = tree->topLevelItem(2);
        QCOMPARE(f4->text(0), QStringLiteral("REG_F4"));
        QCOMPARE(f4->child(0)->text(0), QStringLiteral("  cal_ptr[F4] = 6FD6"));
        QStringList children;
        for (int c = 0; c < f4->childCount(); ++c)
            children << f4->child(c)->text(0);
        // The planted load at 0x100 must appear exactly once under REG_F4.
        QCOMPARE(children.filter(QRegularExpression(R"(0100  ld REG_30,\$24\[REG_F4\])")).size(),
                 1);
        // The dialog stays after the command and closes with its CLOSE button.
        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        // Polls until the editor has no results dialog child left, since closing may finish only
        // after events run.
        QTRY_VERIFY(!editor->findChild<ResultsTreeDialog*>());
    }

    void aReportThatCannotBeWrittenIsSaid() {
        DataEditorWindow* editor = open("eec4_a9l.bin");
        // A folder where the report would go.
        QVERIFY(QDir(m_windows->report("")).mkdir("jump.txt"));
        QVERIFY(chooseFromTagPopup(editor, "Make Jump Table Dir List"));
        // Exactly one message dialog, with its caption fixed and the report path in its text; the
        // editor's status line repeats that text after a prefix, and nothing is shown.
        const auto messages = m_windows->app.dialogs.callsOf("message");
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().caption, QStringLiteral("Report not written"));
        QVERIFY(messages.first().text.contains(m_windows->report("jump.txt")));
        QCOMPARE(editor->messageText(), "Report not written: " + messages.first().text);
        QVERIFY(m_windows->shownReports().isEmpty());
    }

    void createNewDefFileOpensThePortedRowsUnsaved() {
        // The second bin's calibration moved up by 0x40: every pointer + 0x40.
        Bytes moved = example("eec5_two_bank.bin");
        // Eight little-endian words starting at 0x62 each grow by 0x40; the low byte sits first.
        // For example, spark_base_table at F4E0 is expected at F4E0 + 0x40 = F520.
        for (std::size_t k = 0; k < 8; ++k) {
            const std::size_t at = 0x62 + 2 * k;
            const int word = (moved[at] | moved[at + 1] << 8) + 0x40;
            moved[at] = static_cast<std::uint8_t>(word & 0xFF);
            moved[at + 1] = static_cast<std::uint8_t>(word >> 8);
        }
        writeFile(home("bins/moved.bin"), moved);
        DataEditorWindow* editor = open("eec5_two_bank.bin");
        // The fixture's open dialog answers with this path, so the moved bin becomes the second
        // image.
        m_windows->app.dialogs.openAnswers = {home("bins/moved.bin")};

        QVERIFY(chooseFromTagPopup(editor, "Create New DEF File From Bin"));

        const auto opened = m_windows->app.dialogs.callsOf("open");
        QCOMPARE(opened.size(), 1);
        // The file chooser is given this filter text.
        QCOMPARE(opened.first().text, QStringLiteral("EEC Binary Files|*.BIN"));
        const QList<DefinitionEditorWindow*> windows = definitionEditorsTitled("auto_gen.def");
        QCOMPARE(windows.size(), 1);
        DefinitionEditorWindow* ported = windows.first();
        const TextGrid& rows = ported->definition().cells();
        // Expected rows come from porting between the held image of the first bin and that of the
        // moved bin, using the editor's definition.
        const PortedDefinition expected = PortDefinition(
            held(home("bins/eec5_two_bank.bin"), example("eec5_two_bank.bin")).imageBytes(),
            home("bins/eec5_two_bank.bin").toStdString(),
            held(home("bins/moved.bin"), moved).imageBytes(), home("bins/moved.bin").toStdString(),
            definition(editor));
        QVERIFY(rows == expected.def.cells());
        // Same rows as the bin's definition, each address 0x40 further on.
        QCOMPARE(rows.rowCount(), definition(editor).cells().rowCount());
        // Searches from row 1 on, so row 0 is never matched; an unknown name gives an empty
        // string.
        const auto addressOf = [&rows](const std::string& name) {
            for (int r = 1; r < rows.rowCount(); ++r)
                if (rows.cell(r, colNAME) == name)
                    return QString::fromStdString(rows.cell(r, colADDR));
            return QString();
        };
        QCOMPARE(addressOf("spark_base_table"), QStringLiteral("F520"));
        QCOMPARE(addressOf("rev_limiter_rpm"), QStringLiteral("EA40"));
        QCOMPARE(addressOf("egr_enable_ect"), QStringLiteral("FDD0"));
        // The window shows them; nothing was saved; the report went into the reports folder,
        // unviewed.
        QCOMPARE(ported->tagModel()->rowCount(), rows.rowCount());
        // The ported definition exists only in the window, not in the home folder or the
        // definitions folder.
        QVERIFY(!QFile::exists(home("auto_gen.def")));
        QVERIFY(!QFile::exists(home("definitions/auto_gen.def")));
        // The porting report goes to asm.txt, but the report window shows nothing.
        QCOMPARE(fileText(m_windows->report("asm.txt")), latin1(expected.report.text));
        QVERIFY(m_windows->shownReports().isEmpty());

        // The window belongs to the main window, not to the data editor it came from.
        QPointer<DefinitionEditorWindow> kept = ported;
        // Closing the data editor and running events must leave the window alive.
        editor->close();
        QCoreApplication::processEvents();
        QVERIFY(kept);
        // Only when the main window is dropped does the ported window go away; QPointer becomes
        // null once it is destroyed.
        m_windows->main.reset();
        QTRY_VERIFY(!kept);
    }

    // An empty answer stands for Cancel in the file chooser: no window opens and no asm.txt is
    // written.
    void createNewDefFileCancelledOpensNothing() {
        DataEditorWindow* editor = open("eec5_two_bank.bin");
        m_windows->app.dialogs.openAnswers = {QString()};
        QVERIFY(chooseFromTagPopup(editor, "Create New DEF File From Bin"));
        QCOMPARE(m_windows->app.dialogs.callsOf("open").size(), 1);
        QVERIFY(definitionEditorsTitled("auto_gen.def").isEmpty());
        QVERIFY(!QFile::exists(m_windows->report("asm.txt")));
    }

    void parseLoomAnnotatesTheChosenListing() {
        DataEditorWindow* editor = open("eec4_a9l.bin");
        const QString listing = home("a9l.lst");
        // Two listing lines are written as the chosen LOOM file.
        const QByteArray source = "  2100: a1 00 9e 34      ld    REG_34,#$9E00\n"
                                  "  2104: ff               nop\n";
        writeFile(listing, Bytes(source.begin(), source.end()));
        m_windows->app.dialogs.openAnswers = {listing};

        QVERIFY(chooseFromTagPopup(editor, "Parse LOOM1 LST File"));

        // The file chooser for this item is called with empty filter text.
        QCOMPARE(m_windows->app.dialogs.callsOf("open").first().text, QString());
        // The report is named after the listing file with _lst added and goes into the reports
        // folder.
        const QString report = m_windows->report("a9l.lst_lst");
        // Expected text uses the image the editor holds, not the file on disk, and must hold a RAM
        // POINTERS section.
        const Report expected =
            ParseLoomListing(source.toStdString(), listing.toStdString(),
                             editor->document().image().imageBytes(), definition(editor));
        QCOMPARE(fileText(report), latin1(expected.text));
        QVERIFY(fileText(report).contains("\nRAM POINTERS\n"));
        QCOMPARE(m_windows->shownReports(), QStringList{report});
    }

    void parseLoomCancelledWritesNothing() {
        DataEditorWindow* editor = open("eec4_a9l.bin");
        m_windows->app.dialogs.openAnswers = {QString()};
        QVERIFY(chooseFromTagPopup(editor, "Parse LOOM1 LST File"));
        QVERIFY(m_windows->shownReports().isEmpty());
        // After a cancelled choice no _lst report exists and nothing is shown.
        QCOMPARE(QDir(m_windows->report("")).entryList({"*_lst"}, QDir::Files), QStringList{});
    }

    void getSwitchCopiesTheSwitchLines_data() {
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<QString>("switches");
        // Of the three lines, the ac_sw and fan_sw lines are kept and rpm 2 is dropped.
        QTest::newRow("a listing chosen") << true << "  3A10: ac_sw   equ 0x1A\nfan_sw 1\n";
        // Even when cancelled, switch.txt is written empty and shown.
        QTest::newRow("cancelled: an empty report, shown all the same") << false << "";
    }
    void getSwitchCopiesTheSwitchLines() {
        QFETCH(bool, chosen);
        QFETCH(QString, switches);
        DataEditorWindow* editor = open("eec4_a9l.bin");
        const QString listing = home("bins/a9l.txt");
        const QByteArray source = "  3A10: ac_sw   equ 0x1A\nrpm 2\nfan_sw 1\n";
        writeFile(listing, Bytes(source.begin(), source.end()));
        m_windows->app.dialogs.openAnswers = {chosen ? listing : QString()};

        QVERIFY(chooseFromTagPopup(editor, "Get Switch From Text"));

        // Both rows expect switch.txt to exist and be shown, whatever was chosen.
        QVERIFY(QFile::exists(m_windows->report("switch.txt")));
        QCOMPARE(fileText(m_windows->report("switch.txt")), switches);
        QCOMPARE(m_windows->shownReports(), QStringList{m_windows->report("switch.txt")});
    }

    void findLikeProcessorsListsTheFolder() {
        const Bytes a9l = example("eec4_a9l.bin");
        // A_COPY.BIN has identical bytes, while other.bin differs only at offsets 2 and 3, and
        // that is enough to leave it out of the report.
        writeFile(home("bins/A_COPY.BIN"), a9l);
        writeFile(home("bins/other.bin"), planted(a9l, 2, {0x34, 0x12}));
        DataEditorWindow* editor = open("eec4_a9l.bin");

        QVERIFY(chooseFromTagPopup(editor, "Find Like  EEC4 Processors This Folder"));

        // The expected text is a search of the bins folder for images like the held one, in Ford
        // byte order.
        const Report expected = LikeProcessorsInFolder(editor->document().image().imageBytes(),
                                                       home("bins").toStdString(), kByteOrderFord);
        const QString written = fileText(m_windows->report("idlocate.txt"));
        QCOMPARE(written, latin1(expected.text));
        QVERIFY(written.startsWith("Files Found that match ID="));
        QVERIFY(written.contains("A_COPY.BIN\n"));
        QVERIFY(written.contains("eec4_a9l.bin\n"));
        QVERIFY(!written.contains("other.bin"));
        QCOMPARE(m_windows->shownReports(), QStringList{m_windows->report("idlocate.txt")});
        // The progress dialog must be gone once the search ends.
        QVERIFY(!editor->findChild<QProgressDialog*>());
    }

    void findLikeProcessorsCanBeCancelled() {
        const Bytes a9l = example("eec4_a9l.bin");
        for (const char* name : {"A_COPY.BIN", "B_COPY.BIN", "C_COPY.BIN"})
            writeFile(home("bins/") + name, a9l);
        DataEditorWindow* editor = open("eec4_a9l.bin");
        // The user presses Cancel as soon as the progress shows, while the first file is done.
        bool cancelled = false;
        // A zero-delay timer runs once the event loop turns, which happens while the search shows
        // its progress; with the editor as context it never runs after the editor is gone.
        QTimer::singleShot(0, editor, [editor, &cancelled] {
            auto* progress = editor->findChild<QProgressDialog*>();
            // With no visible progress, or not exactly one button, the click is skipped and
            // cancelled stays false, so the check below fails.
            if (!progress || !progress->isVisible())
                return;
            const auto buttons = progress->findChildren<QPushButton*>();
            if (buttons.size() != 1)
                return;
            QTest::mouseClick(buttons.first(), Qt::LeftButton);
            cancelled = true;
        });

        QVERIFY(chooseFromTagPopup(editor, "Find Like  EEC4 Processors This Folder"));

        QVERIFY(cancelled);
        // The expected text is the same search with a progress callback that always returns false;
        // the cancelled run must write exactly that text, which keeps A_COPY.BIN and leaves out
        // C_COPY.BIN.
        const Report stoppedAfterOne = LikeProcessorsInFolder(
            editor->document().image().imageBytes(), home("bins").toStdString(), kByteOrderFord,
            [](int, int) { return false; });
        QCOMPARE(fileText(m_windows->report("idlocate.txt")), latin1(stoppedAfterOne.text));
        QVERIFY(fileText(m_windows->report("idlocate.txt")).contains("A_COPY.BIN\n"));
        QVERIFY(!fileText(m_windows->report("idlocate.txt")).contains("C_COPY.BIN"));
    }
};

// Creates the application, runs each private slot with init and cleanup around it, and the moc
// include supplies the Q_OBJECT code for a class declared in a .cpp file.
QTEST_MAIN(AnalysisMenuTest)
#include "AnalysisMenuTest.moc"
