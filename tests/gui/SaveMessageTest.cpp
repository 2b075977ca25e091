// File > Save and Save As of a data editor, done through the main window's menu bar as a person
// does them: the bin goes into the bins folder, the message label says where the bin and its
// burner images went, and the recent files lead to the file saved, edits and all.

#include "support/ExampleEditors.h"
#include "support/MenuAction.h"
#include "support/TypeIntoCell.h"

#include "widgets/GridView.h"

#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest>

#include <memory>

using namespace calvane;
using namespace calvane::test;

class SaveMessageTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ExampleEditors> m_windows;

    QString home(const QString& name) const { return m_windows->home(name); }
    MainWindow* main() const { return m_windows->main.get(); }

    // The example bin copied outside the program folder, as a bin a user brings along, and
    // opened with its example definition; its window is the active one.
    DataEditorWindow* openBroughtBin(const QString& bin) {
        QDir().mkpath(home("incoming"));
        writeFile(home("incoming/" + bin), ExampleEditors::example(bin));
        main()->DirectOpenVexo(home("incoming/" + bin));
        DataEditorWindow* editor = main()->lastDataEditor();
        if (!editor)
            return nullptr;
        main()->activateWindow();
        if (!QTest::qWaitForWindowActive(main()))
            return nullptr;
        for (QMdiSubWindow* sub : main()->mdiArea()->subWindowList())
            if (sub->widget() == editor)
                main()->mdiArea()->setActiveSubWindow(sub);
        return editor;
    }
    void chooseFromFileMenu(const char* item) {
        QAction* action = menuAction(main(), "File", item);
        QVERIFY2(action, item);
        action->trigger();
    }
    QStringList recentMenu() const {
        QStringList texts;
        for (QAction* action : main()->recentFileActions())
            texts << action->text();
        return texts;
    }

private slots:
    void init() {
        m_windows = std::make_unique<ExampleEditors>();
        QVERIFY(m_windows->app.dir.isValid());
        QVERIFY(QFile::copy(kExamples + "/definitions/QZX41.def", home("definitions/QZX41.def")));
    }
    void cleanup() { m_windows.reset(); }

    void saveNamesTheBinAndItsBurnerImages_data() {
        QTest::addColumn<QString>("bin");
        QTest::addColumn<QString>("images");
        QTest::newRow("single bank: one burner image") << "eec4_a9l.bin"
                                                       << "burner image %1/tunes/eec4_a9l_mtv.bin";
        QTest::newRow("four banks: both burner images")
            << "eec5_four_bank.bin"
            << "burner images %1/tunes/eec5_four_bank_mtv.bin, %1/tunes/eec5_four_bank_mts.bin";
    }
    void saveNamesTheBinAndItsBurnerImages() {
        QFETCH(QString, bin);
        QFETCH(QString, images);
        DataEditorWindow* editor = openBroughtBin(bin);
        QVERIFY(editor);

        chooseFromFileMenu("Save1");

        const QString saved = home("bins/" + bin);
        QVERIFY(QFile::exists(saved));
        QCOMPARE(editor->windowTitle(), saved);
        QCOMPARE(editor->messageText(),
                 "Saved to " + saved + " (" + images.arg(m_windows->app.dir.path()) + ")");
        for (const QString& image :
             images.arg(m_windows->app.dir.path()).section(' ', 2).split(QStringLiteral(", ")))
            QVERIFY2(QFile::exists(image), qPrintable(image));
        QCOMPARE(recentMenu().first(), saved);
        QVERIFY(m_windows->app.dialogs.calls.isEmpty());
        // However long the message, the information label stays in sight beside it.
        auto* info = editor->findChild<QWidget*>("def_label_name");
        QCoreApplication::processEvents(); // the bar lays itself out again
        QVERIFY(info->isVisible());
        QVERIFY(info->parentWidget()->rect().contains(info->geometry()));
    }

    // The complaint this mends: the recent files named the untouched original, so reopening
    // looked like lost work.
    void theRecentEntryReopensTheSavedEdit() {
        DataEditorWindow* editor = openBroughtBin("eec4_a9l.bin");
        QVERIFY(editor);
        editor->showTag("rev_limiter_rpm");
        QWidget* cell = typeIntoCell(editor->gridView(), 0, 0, "6500");
        QVERIFY(cell);
        QTest::keyClick(cell, Qt::Key_Return);
        QCOMPARE(QString::fromStdString(editor->grid().cell(0, 0)), QStringLiteral("6500"));

        chooseFromFileMenu("Save1");
        QVERIFY(!editor->hasUnsavedChanges());
        chooseFromFileMenu("Close1");
        QTRY_VERIFY(main()->dataEditors().isEmpty());

        QAction* recent = main()->recentFileActions().first();
        QCOMPARE(recent->text(), home("bins/eec4_a9l.bin"));
        recent->trigger();
        DataEditorWindow* reopened = main()->lastDataEditor();
        QVERIFY(reopened);
        QCOMPARE(reopened->windowTitle(), home("bins/eec4_a9l.bin"));
        reopened->showTag("rev_limiter_rpm");
        QCOMPARE(QString::fromStdString(reopened->grid().cell(0, 0)), QStringLiteral("6500"));
        // The original the user brought along is untouched.
        QCOMPARE(fileBytes(home("incoming/eec4_a9l.bin")), ExampleEditors::example("eec4_a9l.bin"));
    }

    void saveAsNamesTheChosenFile() {
        DataEditorWindow* editor = openBroughtBin("eec4_a9l.bin");
        QVERIFY(editor);
        m_windows->app.dialogs.saveFileAnswers = {home("bins/tuned")};

        chooseFromFileMenu("SaveAs1");

        QCOMPARE(m_windows->app.dialogs.callsOf("save").size(), 1);
        QCOMPARE(editor->messageText(), "Saved to " + home("bins/tuned.bin") + " (burner image " +
                                            home("tunes/tuned_mtv.bin") + ")");
        QCOMPARE(recentMenu().first(), home("bins/tuned.bin"));
        QVERIFY(m_windows->app.dialogs.unexpected.isEmpty());
    }

    // The bin is saved all the same; the message says which burner image is missing and why.
    void aBurnerImageThatCannotBeWrittenIsNamed() {
        DataEditorWindow* editor = openBroughtBin("eec4_a9l.bin");
        QVERIFY(editor);
        QVERIFY(QDir(home("tunes")).removeRecursively());
        QFile blocker(home("tunes"));
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
        blocker.close();

        chooseFromFileMenu("Save1");

        QVERIFY(QFile::exists(home("bins/eec4_a9l.bin")));
        const QString message = editor->messageText();
        QVERIFY2(message.startsWith(
                     "Saved to " + home("bins/eec4_a9l.bin") +
                     " (burner image not written: " + home("tunes/eec4_a9l_mtv.bin") + ": "),
                 qPrintable(message));
        QCOMPARE(recentMenu().first(), home("bins/eec4_a9l.bin"));
    }
};

QTEST_MAIN(SaveMessageTest)
#include "SaveMessageTest.moc"
