// The editor: splash, then the long-lived windows in their order, then the message loop.

#include "about/AboutBox.h"
#include "about/SplashWindow.h"
#include "datalog/DatalogWindow.h"
#include "explorer/ExplorerWindow.h"
#include "gui/AppContext.h"
#include "maf/MafEditorWindow.h"
#include "main/MainWindow.h"
#include "platform/ProgramFolder.h"
#include "platform/QtClipboard.h"
#include "platform/QtDialogs.h"
#include "platform/QtLauncher.h"
#include "platform/QtSettingsStore.h"
#include "setup/SetupWindow.h"
#include "updater/InterruptedUpdate.h"
#include "updater/OpenSslVerifier.h"
#include "updater/RunningProgram.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QScreen>
#include <QStringList>

#include <clocale>

int main(int argc, char** argv) {
    using namespace calvane;
    QApplication app(argc, argv);
    // Numbers in files and grids use a decimal point whatever the user's locale says.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("calvanev3"));
    QApplication::setOrganizationName(QStringLiteral("Marrowick"));

    QStringList bins;
    bool splash = true;
    for (const QString& arg : app.arguments().mid(1)) {
        if (arg == QLatin1String("--no-splash"))
            splash = false;
        else
            bins << QFileInfo(arg).absoluteFilePath();
    }

    ProgramFolder folder = ProgramFolder::resolve();
    if (!folder.prepare())
        QMessageBox::warning(nullptr, QStringLiteral("Calvane"),
                             QStringLiteral("Cannot create the folders bins, definitions, "
                                            "reports and tunes in %1")
                                 .arg(folder.path()));
    // Files named without a folder (a ported definition's auto_gen.def) land beside the bins.
    QDir::setCurrent(folder.path());
    // An update that a crash stopped halfway is finished or undone before anything else runs.
    if (const auto running = runningProgramFolder())
        if (const auto mended = mendInterruptedUpdate(*running, builtInVerifier()))
            QMessageBox::information(nullptr, QStringLiteral("Calvane"),
                                     QString::fromStdString(*mended));

    if (splash) {
        SplashWindow splashWindow;
        splashWindow.show();
        while (!splashWindow.isDone())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    QtSettingsStore store;
    QtDialogs dialogs;
    QtLauncher launcher;
    QtClipboard clipboard;
    AppContext context(folder, store, dialogs, launcher, clipboard);

    MainWindow mainWindow(context);
    // Made hidden at start-up and never shown; the data editors open editors of their own.
    MafEditorWindow mafEditor(context, &mainWindow);
    AboutBox about(context, &mainWindow);
    SetupWindow setup(context);
    // The Binary Explorer that every hex editor's Ctrl + click reaches: made now, shown then.
    ExplorerWindow explorer(context, [&mainWindow] { return mainWindow.openDefinitionEditor(); });
    mainWindow.setSharedExplorer(&explorer);
    // Made hidden and never shown by the menus; CALVANE_SHOW_DATALOG=1 shows it (a developer
    // aid while "Datalogging" stays disabled).
    DatalogWindow datalog(context, &mainWindow);
    mainWindow.setDatalogWindow(&datalog);
    mainWindow.setHistoryLengthSource([&setup] { return setup.maxHistory(); });
    mainWindow.setAboutHandler([&about] { about.exec(); });
    // Without a window manager (a bare X server) maximising does nothing: fill the screen.
    mainWindow.setGeometry(mainWindow.screen()->availableGeometry());
    mainWindow.showMaximized();
    // The ports are searched once the event loop runs, so start-up goes on meanwhile.
    mainWindow.searchDevicesAtStartup();
    if (qEnvironmentVariableIntValue("CALVANE_SHOW_DATALOG") == 1)
        datalog.show();

    for (const QString& bin : bins)
        mainWindow.openFromCommandLine(bin);
    return QApplication::exec();
}
