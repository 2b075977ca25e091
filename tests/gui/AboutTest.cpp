/*
 * Qt Test cases for the splash window and the about box: their sizes, window flags and child
 * widgets found by object name, the splash timer and its early close on the first key or click,
 * the build stamp in the about caption, the Windows version text, and the mail labels. Each case
 * builds a Fixture whose context is made of in-memory settings, scripted dialogs, a recording
 * launcher and a memory clipboard over a temporary folder. The checks then read what the launcher
 * recorded and which dialogs were asked for.
 */
#include "gui/AppContext.h"
#include "gui/about/AboutBox.h"
#include "gui/about/SplashWindow.h"
#include "gui/about/SystemInfo.h"
#include "gui/main/MainWindow.h"
#include "platform/ProgramFolder.h"
#include "settings/MemorySettingsStore.h"
#include "support/FakeServices.h"

#include <QDate>
#include <QFrame>
#include <QLabel>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace calvane;
using namespace calvane::test;

namespace {

// The launcher is expected to record one mail as the address, a '|', then this subject.
const QString kSubject = "Request for Support From Calvane v3.0.0.0 User";
const QString kAddress = "support@calvane.example";

// Members are built in declaration order, so the folder and the four services exist before the
// context's constructor takes them; moving context above them would hand it unbuilt members.
struct Fixture {
    Fixture() : context(ProgramFolder(dir.path()), store, dialogs, launcher, clipboard) {}
    QTemporaryDir dir;
    MemorySettingsStore store;
    ScriptedDialogs dialogs;
    RecordingLauncher launcher;
    MemoryClipboard clipboard;
    AppContext context;
};

// Allows a little rounding between the window's centre and the screen's: an offset of (1, 1) has
// length 2 and passes, while (2, 1) fails.
bool centredOnScreen(const QWidget& w) {
    const QRect screen = w.screen()->availableGeometry();
    const QPoint offset = w.geometry().center() - screen.center();
    return offset.manhattanLength() <= 2;
}

// A picture of one flat colour would mean nothing was drawn.
bool hasDrawing(const QPixmap& pixmap) {
    // Samples every seventh pixel across and down against the top-left one, so a drawing whose
    // only differences fall between the samples would read as flat.
    const QImage image = pixmap.toImage();
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

} // namespace

// Each private slot runs as one test; a slot ending in _data supplies the rows for the slot of the
// same name without that suffix.
class AboutTest : public QObject {
    Q_OBJECT

private slots:
    void splashWindowLooks();
    void splashTimerFinishesIt();
    void splashShowsOverAUsableMainWindow_data();
    void splashShowsOverAUsableMainWindow();

    void aboutBoxCaptionHasBuildDateAndTime();
    void aboutBoxLayout();
    void windowsVersionText_data();
    void windowsVersionText();
    void mailLabelClick_data();
    void mailLabelClick();
    void mailFailureIsReported();
    void okAccepts();
};

void AboutTest::splashWindowLooks() {
    SplashWindow splash;
    // Compiles only if SplashWindow converts to TAboutBox1*; at run time the check is only that
    // the pointer is set.
    TAboutBox1* alias = &splash;
    QVERIFY(alias);

    QCOMPARE(splash.windowTitle(), QString("Done"));
    QCOMPARE(splash.size(), QSize(617, 331));
    const Qt::WindowFlags flags = splash.windowFlags();
    QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(centredOnScreen(splash));

    auto* picture = splash.findChild<QLabel*>("splash_picture");
    QVERIFY(picture);
    // The picture fills the whole window and is scaled to it.
    QCOMPARE(picture->geometry(), splash.rect());
    QVERIFY(picture->hasScaledContents());
    QVERIFY(!picture->pixmap().isNull());
    QVERIFY(hasDrawing(picture->pixmap()));

    auto* caption = splash.findChild<QLabel*>("splash_label");
    QVERIFY(caption);
    QVERIFY(caption->text().isEmpty());
    QVERIFY(caption->font().bold());
    QCOMPARE(caption->alignment(), Qt::Alignment(Qt::AlignCenter));
    QCOMPARE(caption->palette().color(QPalette::WindowText), QColor(Qt::white));
    // Over the picture: created after it, so drawn on top.
    QVERIFY(splash.children().indexOf(caption) > splash.children().indexOf(picture));
}

void AboutTest::splashTimerFinishesIt() {
    SplashWindow splash;
    auto* timer = splash.findChild<QTimer*>("splash_timer");
    QVERIFY(timer);
    // The constant and the timer must both be 1750 ms, and the timer must already be running from
    // construction.
    QCOMPARE(SplashWindow::kDisplayMs, 1750);
    QCOMPARE(timer->interval(), 1750);
    QVERIFY(timer->isSingleShot());
    QVERIFY(timer->isActive());
    QVERIFY(!splash.isDone());

    splash.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splash));
    QSignalSpy finished(&splash, &SplashWindow::finished);
    // Emits the timeout at once instead of waiting 1750 ms; the splash must then be done, hidden,
    // and have sent finished exactly once.
    QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));

    QVERIFY(splash.isDone());
    QVERIFY(!splash.isVisible());
    QCOMPARE(finished.count(), 1);
}

void AboutTest::splashShowsOverAUsableMainWindow_data() {
    QTest::addColumn<bool>("byKey");
    QTest::newRow("key press") << true;
    QTest::newRow("mouse click") << false;
}

// Start-up shows the main window first and the splash over it; the first key or click in the
// program closes the splash long before its timer would.
void AboutTest::splashShowsOverAUsableMainWindow() {
    QFETCH(bool, byKey);
    Fixture f;
    MainWindow main(f.context);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // A QPointer turns null when the splash is deleted, which the final QTRY_VERIFY waits for.
    QPointer<SplashWindow> splash = showSplashOver(main);
    QVERIFY(QTest::qWaitForWindowExposed(splash));
    QVERIFY(splash->isWindow());
    QVERIFY(main.isVisible());
    QSignalSpy finished(splash.data(), &SplashWindow::finished);
    // Painting and other events of the first moments leave it in place.
    QTest::qWait(50);
    QVERIFY(splash && splash->isVisible());
    // The timer still runs after 50 ms, so nothing so far has counted as the first input.
    QVERIFY(splash->findChild<QTimer*>("splash_timer")->isActive());

    if (byKey)
        QTest::keyClick(&main, Qt::Key_Escape);
    else
        QTest::mouseClick(main.mdiArea()->viewport(), Qt::LeftButton);
    // finished must already have been sent once right after the input, while the deletion that
    // follows is waited for with QTRY_VERIFY.
    QCOMPARE(finished.count(), 1);
    // Closed and deleted: it belongs to nobody once gone.
    QTRY_VERIFY(splash.isNull());
    QVERIFY(main.isVisible());
}

void AboutTest::aboutBoxCaptionHasBuildDateAndTime() {
    Fixture f;
    AboutBox box(f.context);
    TAboutBox* alias = &box;
    QVERIFY(alias);

    const QString caption = box.windowTitle();
    const QString prefix = "Update 3.0.0.0 -- ";
    QVERIFY2(caption.startsWith(prefix), qPrintable(caption));
    // __DATE__ and __TIME__: "Aug 17 2007 13:46:43", a single-digit day padded with a blank.
    const QRegularExpression stamp(R"(^([A-Z][a-z]{2} [ 1-3]\d \d{4}) (\d\d:\d\d:\d\d)$)");
    // The prefix is cut off first, so the expression, anchored at both ends, sees only the stamp.
    const auto match = stamp.match(caption.mid(prefix.size()));
    QVERIFY2(match.hasMatch(), qPrintable(caption));
    // simplified() turns the two blanks before a padded single-digit day into one, which the "MMM
    // d yyyy" format needs.
    const QDate date = QDate::fromString(match.captured(1).simplified(), "MMM d yyyy");
    QVERIFY2(date.isValid(), qPrintable(match.captured(1)));
    QVERIFY(date <= QDate::currentDate().addDays(1));
    QVERIFY(QTime::fromString(match.captured(2), "hh:mm:ss").isValid());
}

void AboutTest::aboutBoxLayout() {
    Fixture f;
    AboutBox box(f.context);
    QCOMPARE(box.size(), QSize(569, 433));
    QVERIFY(centredOnScreen(box));

    auto* panel = box.findChild<QFrame*>("picture_panel");
    QVERIFY(panel);
    QCOMPARE(panel->frameShadow(), QFrame::Sunken);
    auto* picture = panel->findChild<QLabel*>("about_picture");
    QVERIFY(picture);
    QVERIFY(picture->hasScaledContents());
    QCOMPARE(picture->geometry(), panel->contentsRect());
    QVERIFY(hasDrawing(picture->pixmap()));

    auto* system = box.findChild<QLabel*>("system_info");
    QVERIFY(system);
    QVERIFY(!system->text().trimmed().isEmpty());
#ifndef Q_OS_WIN
    QVERIFY2(system->text().contains(QSysInfo::kernelType()), qPrintable(system->text()));
    QVERIFY2(system->text().contains(QSysInfo::currentCpuArchitecture()),
             qPrintable(system->text()));
#else
    QVERIFY2(system->text().startsWith("Windows"), qPrintable(system->text()));
#endif

    auto* notice = box.findChild<QPlainTextEdit*>("notice_text");
    QVERIFY(notice);
    QVERIFY(notice->isReadOnly());
    QCOMPARE(notice->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    const QString text = notice->toPlainText();
    for (const char* word : {"damage", "own risk", "original", "CHANGE HISTORY", "3.0.0.0"})
        QVERIFY2(text.contains(word, Qt::CaseInsensitive), word);

    auto* ok = box.findChild<QPushButton*>("ok_button");
    QVERIFY(ok);
    QCOMPARE(ok->text(), QString("OK"));
    QVERIFY(ok->isDefault());

    // Both mail labels are styled as links: blue, underlined, with a pointing hand.
    for (const char* name : {"mail_label", "mail_label_2"}) {
        auto* label = box.findChild<QLabel*>(name);
        QVERIFY2(label, name);
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::blue));
        QVERIFY(label->font().underline());
        QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);
    }
    QCOMPARE(box.findChild<QLabel*>("mail_label")->text(), kAddress);
}

void AboutTest::windowsVersionText_data() {
    QTest::addColumn<uint>("platform");
    QTest::addColumn<uint>("major");
    QTest::addColumn<uint>("minor");
    QTest::addColumn<uint>("build");
    QTest::addColumn<QString>("servicePack");
    QTest::addColumn<QString>("expected");

    QTest::newRow("win32s") << 0u << 3u << 10u << 0u << ""
                            << "Windows 3.1";
    QTest::newRow("9x") << 1u << 4u << 10u << 2222u << "A"
                        << "Windows 95 2222 A";
    // The build number comes from the low 16 bits, where 0x03B6 is 950, and the service pack keeps
    // its surrounding blanks.
    QTest::newRow("9x build in low word") << 1u << 4u << 0u << 0x040003B6u << " C "
                                          << "Windows 95 950  C ";
    // Platform 2 gives "Windows NT major.minor (Build n: pack)"; with no pack, the colon and blank
    // still stand before the bracket.
    QTest::newRow("nt with service pack") << 2u << 5u << 1u << 2600u << "Service Pack 3"
                                          << "Windows NT 5.1 (Build 2600: Service Pack 3)";
    QTest::newRow("nt without service pack") << 2u << 10u << 0u << 19045u << ""
                                             << "Windows NT 10.0 (Build 19045: )";
}

void AboutTest::windowsVersionText() {
    QFETCH(uint, platform);
    QFETCH(uint, major);
    QFETCH(uint, minor);
    QFETCH(uint, build);
    QFETCH(QString, servicePack);
    QFETCH(QString, expected);
    QCOMPARE(calvane::windowsVersionText({platform, major, minor, build, servicePack}), expected);
}

void AboutTest::mailLabelClick_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("mails");

    QTest::newRow("address") << "mail_label" << Qt::LeftButton << true;
    QTest::newRow("request line") << "mail_label_2" << Qt::LeftButton << true;
    // Only the left button sends mail; the box stays open after a right click.
    QTest::newRow("right button does nothing") << "mail_label" << Qt::RightButton << false;
}

void AboutTest::mailLabelClick() {
    QFETCH(QString, label);
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, mails);

    Fixture f;
    AboutBox box(f.context);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QSignalSpy rejected(&box, &QDialog::rejected);
    QTest::mouseClick(box.findChild<QLabel*>(label), button);

    // A mailing click closes the box as rejected, and in neither case is any dialog asked for.
    if (mails) {
        QVERIFY(!box.isVisible());
        QCOMPARE(rejected.count(), 1);
        QCOMPARE(box.result(), int(QDialog::Rejected));
        QCOMPARE(f.launcher.mails, QStringList{kAddress + "|" + kSubject});
    } else {
        QVERIFY(box.isVisible());
        QVERIFY(f.launcher.mails.isEmpty());
    }
    QVERIFY(f.dialogs.calls.isEmpty());
}

void AboutTest::mailFailureIsReported() {
    Fixture f;
    // A launcher reporting failure still leaves the box closed with one attempt recorded, and then
    // one message naming the address.
    f.launcher.result = false;
    AboutBox box(f.context);
    box.show();
    QTest::mouseClick(box.findChild<QLabel*>("mail_label"), Qt::LeftButton);

    QVERIFY(!box.isVisible());
    QCOMPARE(f.launcher.mails.size(), 1);
    const auto messages = f.dialogs.callsOf("message");
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].text.contains(kAddress), qPrintable(messages[0].text));
}

void AboutTest::okAccepts() {
    Fixture f;
    AboutBox box(f.context);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QSignalSpy accepted(&box, &QDialog::accepted);
    QTest::mouseClick(box.findChild<QPushButton*>("ok_button"), Qt::LeftButton);

    QCOMPARE(accepted.count(), 1);
    QCOMPARE(box.result(), int(QDialog::Accepted));
    QVERIFY(!box.isVisible());
    QVERIFY(f.launcher.mails.isEmpty());

    // Return in the box presses the default button.
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QTest::keyClick(&box, Qt::Key_Return);
    // The spy keeps counting across both showings, so the second accept makes 2.
    QCOMPARE(accepted.count(), 2);
}

// QTEST_MAIN supplies main(), and the .moc include is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_MAIN(AboutTest)
#include "AboutTest.moc"
