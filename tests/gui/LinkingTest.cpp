// A bin that no definition is known for, opened from the main window as a person does: the
// not-linked message offers linking a DEF or an XDF, opening without a definition, or
// Cancel; a link row is written only for a definition that loaded.

#include "support/ExampleEditors.h"
#include "support/MenuAction.h"

#include "explorer/ExplorerWindow.h"
#include "hexeditor/HexEditorWindow.h"
#include "hexeditor/HexGridModel.h"

#include "analysis/AnalysisReports.h"
#include "analysis/FindSpark.h"
#include "analysis/ReportWarning.h"
#include "defs/DefFile.h"
#include "defs/LinkList.h"

#include <QDirIterator>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

using namespace calvane;
using namespace calvane::test;

namespace {

const QString kRealData = QStringLiteral(CALVANE_REALDATA_DIR);

enum Choice { LinkChoice = 0, WithoutDefinition = 1, CancelChoice = 2 };

// Two constants of an XDF as tuners pass them around: CPU addresses over a base offset.
const char* const kSmallXdf = R"(<XDFFORMAT version="1.60">
<XDFHEADER>
  <BASEOFFSET offset="8192" subtract="1" />
  <DEFAULTS datasizeinbits="8" sigdigits="2" outputtype="1" signed="0" lsbfirst="1" float="0" />
  <REGION type="0xFFFFFFFF" startaddress="0x0" size="0xE000" />
</XDFHEADER>
<XDFCONSTANT uniqueid="0x10">
  <title>Rev Limit High</title>
  <EMBEDDEDDATA mmedaddress="0x8A40" mmedelementsizebits="16" />
  <units>RPM</units>
  <MATH equation="X / 4"><VAR id="X" /></MATH>
</XDFCONSTANT>
<XDFCONSTANT uniqueid="0x11">
  <title>Fan On Temp</title>
  <EMBEDDEDDATA mmedaddress="0x8A42" mmedelementsizebits="8" />
  <MATH equation="X"><VAR id="X" /></MATH>
</XDFCONSTANT>
</XDFFORMAT>
)";

void writeText(const QString& path, const QByteArray& text) {
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

QStringList tagNames(const QTreeWidget* tree) {
    QStringList names;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        for (int k = 0; k < tree->topLevelItem(i)->childCount(); ++k)
            names << tree->topLevelItem(i)->child(k)->text(0);
    return names;
}

// A file somewhere under the folder, for reports whose folder is the program's business.
QString findFile(const QString& folder, const QString& name) {
    QDirIterator it(folder, {name}, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}

} // namespace

class LinkingTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestApp> m_app;
    std::unique_ptr<MainWindow> m_window;

    QString home(const QString& name) const { return m_app->path(name); }
    QString linkFile() const { return home("eec_def.cfg"); }
    DefLinkList links() const {
        DefLinkList list;
        list.LoadLinkList(linkFile().toStdString());
        return list;
    }
    bool linked(const QString& bin) const { return links().IsBinLinked(bin.toStdString()); }
    void startWindow() {
        m_window = std::make_unique<MainWindow>(m_app->context);
        m_window->show();
    }
    void openFromFileMenu(const QString& bin) {
        m_app->dialogs.openAnswers.push_front(bin);
        QAction* open = menuAction(m_window.get(), QStringLiteral("File"), "Edit3");
        QVERIFY(open);
        open->trigger();
    }
    QStringList messagesCaptioned(const QString& caption) const {
        QStringList texts;
        for (const auto& call : m_app->dialogs.callsOf("message"))
            if (call.caption.startsWith(caption))
                texts << call.text;
        return texts;
    }
    void noUnexpectedDialogs() {
        QVERIFY2(m_app->dialogs.unexpected.isEmpty(),
                 qPrintable(m_app->dialogs.unexpected.join(", ")));
    }

private slots:
    void init() {
        m_app = std::make_unique<TestApp>();
        QVERIFY(m_app->dir.isValid());
    }
    void cleanup() {
        m_app->dialogs.saveAnswers.assign(8, Dialogs::SaveChoice::Discard);
        m_window.reset();
        m_app.reset();
    }

    // The example A9L bin with no A9L.def beside it: the not-linked message, "Open without a
    // definition", and then the tools that need no tags work on it and Save writes it.
    void aBinOpensWithoutADefinitionAndTheToolsWorkOnIt() {
        const QString bin = home("car.bin");
        QVERIFY(QFile::copy(kExamples + "/bins/eec4_a9l.bin", bin));
        const Bytes original = fileBytes(bin);
        startWindow();
        m_app->dialogs.chooseAnswers = {WithoutDefinition};
        openFromFileMenu(bin);
        noUnexpectedDialogs();
        const auto choose = m_app->dialogs.callsOf("choose");
        QCOMPARE(choose.size(), 1);
        QCOMPARE(choose[0].caption, "DEFINITION FILE NOT LINKED TO " + bin);
        QCOMPARE(choose[0].choices, (QStringList{"OK", "Open without a definition", "Cancel"}));
        QCOMPARE(m_app->dialogs.callsOf("open").size(), 1); // no definition was asked for

        DataEditorWindow* editor = m_window->lastDataEditor();
        QVERIFY(editor);
        QCOMPARE(editor->windowTitle(), bin);
        QVERIFY(!editor->document().hasDefinition());
        QCOMPARE(editor->tree()->topLevelItemCount(), 6); // the categories, no tags
        QVERIFY(tagNames(editor->tree()).isEmpty());
        QCOMPARE(editor->infoText(), QStringLiteral("CAR.BIN [NO DEFINITION]  57344 / E000 bytes"));
        QVERIFY(!linked(bin));
        QCOMPARE(m_window->history().entries(), std::vector<std::string>{bin.toStdString()});

        // The hex editor shows the bin's bytes.
        QVERIFY(chooseFromTagPopup(editor, "Hex Editor"));
        QCOMPARE(m_window->hexEditors().size(), 1);
        HexEditorWindow* hex = m_window->hexEditors().first();
        QCOMPARE(hex->windowTitle(), bin);
        QCOMPARE(hex->model()->rowCount(), 0xE000 / 16 + 1);

        // The Binary Explorer opens on the image.
        QVERIFY(chooseFromTagPopup(editor, "Open Address in Binary Explorer"));
        QCOMPARE(editor->findChildren<ExplorerWindow*>().size(), 1);

        // A finder and a listing that name addresses through the definition run on none.
        QVERIFY(chooseFromTagPopup(editor, "Find Spark Data"));
        const QString spark = findFile(home(""), "spark.txt");
        QVERIFY2(!spark.isEmpty(), "spark.txt was not written");
        const BinImage image = BinImage::load(bin.toStdString(), 1).value();
        const std::string expected =
            withLoadWarning(
                analysis::FindSparkData(image.imageBytes(), bin.toStdString(), DefFile()), image)
                .text;
        QVERIFY(expected.find("Spark References") != std::string::npos);
        QVERIFY(fileText(spark).contains(latin1(expected)));
        QVERIFY(chooseFromTagPopup(editor, "Show 0x45 Loads"));
        const QString loads = findFile(home(""), "car.bin_add45");
        QVERIFY2(!loads.isEmpty(), "the 0x45 listing was not written");
        const std::string listing =
            analysis::Add45Loads(image.imageBytes(), bin.toStdString(), DefFile()).text;
        QVERIFY(!listing.empty());
        QVERIFY(fileText(loads).contains(latin1(listing)));

        // A finder that needs a tag says that the bin has none.
        QVERIFY(chooseFromTagPopup(editor, "Dump MAF To X, Y Text Output"));
        QCOMPARE(messagesCaptioned("Dump MAF To X, Y Text Output"),
                 QStringList{"The bin is open without a definition, so it has no tag "
                             "maf_transfer_function."});
        QVERIFY(messagesCaptioned("DEFINITION").isEmpty());

        // File > Save writes the image into bins and adds no link row.
        QAction* save = menuAction(m_window.get(), QStringLiteral("File"), "Save1");
        QVERIFY(save);
        m_window->mdiArea()->setActiveSubWindow(
            qobject_cast<QMdiSubWindow*>(editor->parentWidget()));
        save->trigger();
        QCOMPARE(fileBytes(home("bins/car.bin")), original);
        QVERIFY(!linked(home("bins/car.bin")));
        QVERIFY(!linked(bin));
        QCOMPARE(links().linkRowCount(), 1); // the empty row of a new list
        noUnexpectedDialogs();
    }

    // The data editor's own Open Binary offers the same choice for a bin that is not linked.
    void openBinaryLoadsAnUnlinkedBinWithoutADefinition() {
        const QString first = home("first.bin");
        const QString second = home("second.bin");
        QVERIFY(QFile::copy(kExamples + "/bins/eec4_a9l.bin", first));
        QVERIFY(QFile::copy(kExamples + "/bins/eec4_a9l.bin", second));
        startWindow();
        m_app->dialogs.chooseAnswers = {WithoutDefinition, WithoutDefinition};
        openFromFileMenu(first);
        DataEditorWindow* editor = m_window->lastDataEditor();
        QVERIFY(editor);
        m_app->dialogs.openAnswers = {second};
        QAction* openBinary = menuAction(editor, QStringLiteral("Binary Files"), "OpenBinary1");
        QVERIFY(openBinary);
        openBinary->trigger();
        noUnexpectedDialogs();
        const auto choose = m_app->dialogs.callsOf("choose");
        QCOMPARE(choose.size(), 2);
        QCOMPARE(choose[1].text, second + " must be linked before editing. Press OK to link");
        QCOMPARE(m_window->dataEditors().size(), 1);
        QCOMPARE(editor->windowTitle(), second);
        QVERIFY(!editor->document().hasDefinition());
        QVERIFY(!linked(second));
    }

    // An XDF chosen at "Select a definition file" is imported into the definitions folder
    // under its own name, the summary is shown, and that definition is linked and opened.
    void anXdfChosenForLinkingIsImportedAndOpensTheBinWithItsTags() {
        const QString bin = home("odd.bin");
        QVERIFY(writeFileAtomic(bin.toStdString(), Bytes(0xE000, 0xFF)).ok()); // no strategy
        const QString xdf = home("downloads/mycar.xdf");
        writeText(xdf, kSmallXdf);
        startWindow();
        m_app->dialogs.chooseAnswers = {LinkChoice};
        m_app->dialogs.openAnswers = {xdf};
        openFromFileMenu(bin);
        noUnexpectedDialogs();
        const auto open = m_app->dialogs.callsOf("open");
        QCOMPARE(open.size(), 2);
        QCOMPARE(open[1].caption, QStringLiteral("Select a definition file"));
        QCOMPARE(open[1].text, QStringLiteral("Definition Files|*.DEF;*.XDF"));

        const QString def = home("definitions/mycar.DEF");
        QVERIFY(QFile::exists(def));
        const QStringList summary = messagesCaptioned("Import XDF");
        QCOMPARE(summary.size(), 1);
        QVERIFY2(summary[0].startsWith("imported 2 constants, 0 functions, 0 tables") &&
                     summary[0].endsWith("Saved as " + def),
                 qPrintable(summary[0]));
        QCOMPARE(QString::fromStdString(links().FindLinkedDef(bin.toStdString())), def);
        DataEditorWindow* editor = m_window->lastDataEditor();
        QVERIFY(editor);
        QVERIFY(editor->document().hasDefinition());
        QCOMPARE(tagNames(editor->tree()).size(), 2);
        QVERIFY(editor->infoText().startsWith("ODD.BIN [MYCAR.DEF]"));

        // The same XDF for another bin: the file is there, and declining to replace it
        // writes nothing at all.
        const QString other = home("other.bin");
        QVERIFY(QFile::copy(bin, other));
        const Bytes before = fileBytes(def);
        const int rowsBefore = links().linkRowCount();
        m_app->dialogs.calls.clear();
        m_app->dialogs.chooseAnswers = {LinkChoice};
        m_app->dialogs.openAnswers = {xdf};
        m_app->dialogs.confirmAnswers = {false};
        openFromFileMenu(other);
        noUnexpectedDialogs();
        const auto replace = m_app->dialogs.callsOf("confirm");
        QCOMPARE(replace.size(), 1);
        QVERIFY2(replace[0].text.startsWith(def + " already exists."), qPrintable(replace[0].text));
        QCOMPARE(fileBytes(def), before);
        QVERIFY(!linked(other));
        QCOMPARE(links().linkRowCount(), rowsBefore);
        QCOMPARE(m_window->dataEditors().size(), 1);

        // Replacing it links the second bin to the same file.
        m_app->dialogs.chooseAnswers = {LinkChoice};
        m_app->dialogs.openAnswers = {xdf};
        m_app->dialogs.confirmAnswers = {true};
        openFromFileMenu(other);
        noUnexpectedDialogs();
        QCOMPARE(QString::fromStdString(links().FindLinkedDef(other.toStdString())), def);
        QCOMPARE(QDir(home("definitions")).entryList(QDir::Files), QStringList{"mycar.DEF"});
    }

    // The real A1C bin and its community XDF: linking the XDF imports it as A1C.DEF and the
    // bin opens with its tags.
    void theRealA1cBinOpensWithItsXdf() {
        if (!QFile::exists(kRealData + "/A1C.bin") || !QFile::exists(kRealData + "/A1C.xdf"))
            QSKIP("the real A1C bin and XDF are not here");
        const QString bin = home("A1C.bin");
        QVERIFY(QFile::copy(kRealData + "/A1C.bin", bin));
        startWindow();
        m_app->dialogs.chooseAnswers = {LinkChoice};
        m_app->dialogs.openAnswers = {kRealData + "/A1C.xdf"};
        openFromFileMenu(bin);
        noUnexpectedDialogs();
        QCOMPARE(m_app->dialogs.callsOf("choose").size(), 1);
        const QString def = home("definitions/A1C.DEF");
        QVERIFY(QFile::exists(def));
        DataEditorWindow* editor = m_window->lastDataEditor();
        QVERIFY(editor);
        QVERIFY2(editor->document().definition().tagCount() > 190,
                 qPrintable(QString::number(editor->document().definition().tagCount())));
        QCOMPARE(tagNames(editor->tree()).size() >= 190, true);
        QCOMPARE(QString::fromStdString(links().FindLinkedDef(bin.toStdString())), def);
        QVERIFY(messagesCaptioned("DEFINITION").isEmpty());
    }

    // A definition that does not load is never linked: the user is told and the bin stays
    // as it was, ready to be linked again.
    void aRefusedDefinitionLeavesNoLinkRow_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("caption");
        QTest::newRow("a DEF of 18 columns")
            << "definitions/bad.def" << QByteArray("\x01\x00\x00\x00\x12\x00\x00\x00", 8)
            << "DEFINITION FILE INTEGRITY ERROR--";
        QTest::newRow("a DEF cut short") << "definitions/short.def" << QByteArray("\x01\x00", 2)
                                         << "DEFINITION FILE INTEGRITY ERROR--";
        QTest::newRow("an XDF that is not XML")
            << "broken.xdf" << QByteArray("<XDFFORMAT><unclosed") << "Import XDF";
    }
    void aRefusedDefinitionLeavesNoLinkRow() {
        QFETCH(QString, chosen);
        QFETCH(QByteArray, content);
        QFETCH(QString, caption);
        const QString bin = home("odd.bin");
        QVERIFY(writeFileAtomic(bin.toStdString(), Bytes(0xE000, 0xFF)).ok());
        writeText(home(chosen), content);
        startWindow();
        m_app->dialogs.chooseAnswers = {LinkChoice};
        m_app->dialogs.openAnswers = {home(chosen)};
        openFromFileMenu(bin);
        noUnexpectedDialogs();
        const QStringList told = messagesCaptioned(caption);
        QCOMPARE(told.size(), 1);
        QVERIFY2(told[0].contains(QFileInfo(chosen).fileName()), qPrintable(told[0]));
        QVERIFY(!linked(bin));
        QCOMPARE(links().linkRowCount(), 1);
        QVERIFY(m_window->dataEditors().isEmpty());
        QVERIFY(m_window->history().entries().empty());
        QVERIFY(!QFile::exists(home("definitions/broken.DEF")));
    }

    // Cancel in the message, in the file dialog: nothing is written, nothing opens.
    void cancelWritesNothing_data() {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("Cancel in the message") << int(CancelChoice) << QStringList();
        QTest::newRow("Cancel in the definition dialog") << int(LinkChoice) << QStringList{""};
    }
    void cancelWritesNothing() {
        QFETCH(int, choice);
        QFETCH(QStringList, files);
        const QString bin = home("odd.bin");
        QVERIFY(writeFileAtomic(bin.toStdString(), Bytes(0xE000, 0xFF)).ok());
        {
            DefLinkList list;
            QVERIFY(list.LoadLinkList(linkFile().toStdString()).ok());
            QVERIFY(list.AddLink(home("x.bin").toStdString(), home("x.def").toStdString()).ok());
        }
        const Bytes before = fileBytes(linkFile());
        startWindow();
        m_app->dialogs.chooseAnswers = {choice};
        for (const QString& file : files)
            m_app->dialogs.openAnswers.push_back(file);
        openFromFileMenu(bin);
        noUnexpectedDialogs();
        QCOMPARE(fileBytes(linkFile()), before);
        QVERIFY(m_window->dataEditors().isEmpty());
        QVERIFY(m_window->history().entries().empty());
        QVERIFY(QDir(home("definitions")).entryList(QDir::Files).isEmpty());
    }
};

QTEST_MAIN(LinkingTest)
#include "LinkingTest.moc"
