// The reports of the data editor's tag popup land in the program folder's reports folder and
// open in the program's own report window: read-only, Ctrl+F finds text (going on from the
// top at the end), Save As writes a copy where the user says.

#include "support/ExampleEditors.h"
#include "support/MenuAction.h"

#include "report/ReportWindow.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace calvane;
using namespace calvane::test;

namespace {

// An A/D channel list planted at 0x100 of the example, as the finder looks for it: twelve
// entries of three bytes, so the report holds twelve "Param Reg Storage" lines.
Bytes withChannelList() {
    return planted(
        ExampleEditors::example("eec4_a9l.bin"), 0x100,
        {0x00, 0x20, 0x01, 0x01, 0x22, 0x01, 0x02, 0x24, 0x01, 0x03, 0x26, 0x01, 0x04, 0x28, 0x01});
}

constexpr const char* kFinder = "Find EECIV DLog Params AD Channel Raw Input";

} // namespace

class ReportWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ExampleEditors> m_windows;
    DataEditorWindow* m_editor = nullptr;

    QString report() const { return m_windows->report("dlog.txt"); }
    QList<ReportWindow*> reportWindows() const { return m_windows->main->reportWindows(); }
    // The finder run from the tag popup; its report window, active in the main window.
    ReportWindow* runFinder() {
        if (!chooseFromTagPopup(m_editor, kFinder) || reportWindows().size() != 1)
            return nullptr;
        ReportWindow* window = reportWindows().first();
        m_windows->main->activateWindow();
        if (!QTest::qWaitForWindowActive(m_windows->main.get()))
            return nullptr;
        QMdiSubWindow* active = m_windows->main->mdiArea()->currentSubWindow();
        return active && active->widget() == window ? window : nullptr;
    }

private slots:
    void init() {
        m_windows = std::make_unique<ExampleEditors>();
        m_editor = m_windows->open("eec4_a9l.bin", withChannelList());
        QVERIFY(m_editor);
    }
    void cleanup() { m_windows.reset(); }

    void aFinderReportOpensInTheReportWindow() {
        m_windows->main->resize(1280, 960);
        ReportWindow* window = runFinder();
        QVERIFY(window);
        // Wholly inside the frame, though the data editor stands where it would go first.
        const QRect room = m_windows->main->mdiArea()->viewport()->rect();
        QVERIFY2(room.contains(window->parentWidget()->geometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(window->parentWidget()->x())
                                .arg(window->parentWidget()->y())
                                .arg(window->parentWidget()->width())
                                .arg(window->parentWidget()->height())));
        const QString written = fileText(report());
        QVERIFY(written.startsWith("A/D Raw Channels sequence of read\n"));
        QCOMPARE(written.count("Param Reg Storage"), 12);
        QCOMPARE(window->windowTitle(), report());
        QCOMPARE(window->textView()->toPlainText(), written);
        QVERIFY(window->textView()->isReadOnly());
        QCOMPARE(m_editor->messageText(), "Report written to " + report());
        // Typing into the report changes nothing.
        window->textView()->setFocus();
        QTest::keyClicks(window->textView(), "xyz");
        QCOMPARE(window->textView()->toPlainText(), written);
        QVERIFY(m_windows->app.dialogs.calls.isEmpty());
    }

    // The REG_F4 filter run on one listing and then on another writes reg_f4.txt twice: one
    // window, showing the second.
    void aReportWrittenAgainShowsAfreshInItsWindow() {
        const QString first = m_windows->home("first.lst");
        const QString second = m_windows->home("second.lst");
        writeFile(first, Bytes{'l', 'd', ' ', 'R', 'E', 'G', '_', 'F', '4', '\n'});
        writeFile(second, Bytes{'s', 't', ' ', 'R', 'E', 'G', '_', 'F', '4', '\n'});
        m_windows->app.dialogs.openAnswers = {first, second};

        QVERIFY(chooseFromTagPopup(m_editor, "Find Txt REG_F4"));
        QCOMPARE(reportWindows().size(), 1);
        ReportWindow* window = reportWindows().first();
        QCOMPARE(window->textView()->toPlainText(), QStringLiteral("ld REG_F4\n"));

        QVERIFY(chooseFromTagPopup(m_editor, "Find Txt REG_F4"));
        QCOMPARE(reportWindows(), QList<ReportWindow*>{window});
        QCOMPARE(window->file(), m_windows->report("reg_f4.txt"));
        QCOMPARE(window->textView()->toPlainText(), QStringLiteral("st REG_F4\n"));
        QCOMPARE(m_windows->main->mdiArea()->currentSubWindow()->widget(), window);
    }

    void ctrlFFindsTheNextMatchAndGoesOnFromTheTop() {
        ReportWindow* window = runFinder();
        QVERIFY(window);
        QPlainTextEdit* text = window->textView();
        text->setFocus();
        QTest::keyClick(text, Qt::Key_F, Qt::ControlModifier);
        QLineEdit* find = window->findBox();
        QVERIFY(find->isVisible());
        QCOMPARE(QApplication::focusWidget(), find);

        QTest::keyClicks(find, "param reg storage");
        QList<int> lines;
        for (int k = 0; k < 12; ++k) {
            QTest::keyClick(find, Qt::Key_Return);
            QCOMPARE(text->textCursor().selectedText(), QStringLiteral("Param Reg Storage"));
            lines << text->textCursor().blockNumber();
        }
        for (int k = 1; k < 12; ++k)
            QVERIFY(lines[k] > lines[k - 1]);
        QCOMPARE(window->findStatus(), QString());
        // F3 past the last match goes on from the top.
        QTest::keyClick(find, Qt::Key_F3);
        QCOMPARE(text->textCursor().blockNumber(), lines.first());
        QCOMPARE(window->findStatus(), QStringLiteral("From the top again"));

        QTest::keyClick(find, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(find, "REG_F9");
        QTest::keyClick(find, Qt::Key_Return);
        QCOMPARE(window->findStatus(), QStringLiteral("Not found: REG_F9"));
        QCOMPARE(text->textCursor().blockNumber(), lines.first());

        QTest::keyClick(find, Qt::Key_Escape);
        QVERIFY(!find->isVisible());
        QCOMPARE(QApplication::focusWidget(), text);
    }

    void saveAsWritesACopyWhereTheUserSays() {
        ReportWindow* window = runFinder();
        QVERIFY(window);
        const Bytes written = fileBytes(report());
        QVERIFY(QDir().mkpath(m_windows->home("kept")));
        m_windows->app.dialogs.saveFileAnswers = {m_windows->home("kept/channels.txt"), QString(),
                                                  m_windows->home("kept/again.txt")};

        QTest::mouseClick(window->findChild<QPushButton*>("save_as_button"), Qt::LeftButton);

        const auto asked = m_windows->app.dialogs.callsOf("save");
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().text, QStringLiteral("Text Files|*.txt|All Files|*.*"));
        QCOMPARE(asked.first().folder, m_windows->app.context.folder.reports());
        QCOMPARE(asked.first().fileName, QStringLiteral("dlog.txt"));
        QCOMPARE(fileBytes(m_windows->home("kept/channels.txt")), written);
        QCOMPARE(window->windowTitle(), m_windows->home("kept/channels.txt"));

        // Cancelled: nothing written. Then File > Save As of the main window saves it too.
        QTest::keyClick(window->textView(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(m_windows->app.dialogs.callsOf("save").size(), 2);
        QAction* saveAs = menuAction(m_windows->main.get(), "File", "SaveAs1");
        QVERIFY(saveAs);
        saveAs->trigger();
        QCOMPARE(m_windows->app.dialogs.callsOf("save").size(), 3);
        QCOMPARE(QDir(m_windows->home("kept")).entryList(QDir::Files),
                 (QStringList{"again.txt", "channels.txt"}));
        QCOMPARE(fileBytes(m_windows->home("kept/again.txt")), written);
        QVERIFY(m_windows->app.dialogs.unexpected.isEmpty());
    }

    void aReportsFolderThatCannotBeWrittenIsNamed() {
        const QString folder = m_windows->app.context.folder.reports();
        QVERIFY(QDir(folder).removeRecursively());
        writeFile(folder, {'x'}); // a file where the folder should be

        QVERIFY(chooseFromTagPopup(m_editor, kFinder));

        const auto messages = m_windows->app.dialogs.callsOf("message");
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().caption, QStringLiteral("Report not written"));
        QVERIFY2(messages.first().text.startsWith(report() + ": "),
                 qPrintable(messages.first().text));
        QCOMPARE(m_editor->messageText(), "Report not written: " + messages.first().text);
        QVERIFY(reportWindows().isEmpty());
    }
};

QTEST_MAIN(ReportWindowTest)
#include "ReportWindowTest.moc"
