// The editor: --help and --version answered without a display; else the main window at once,
// the splash over it, and the message loop. The tool windows are made when first needed.

#include "about/AboutBox.h"
#include "about/SplashWindow.h"
#include "app/EditorCommandLine.h"
#include "gui/AppContext.h"
#include "main/MainWindow.h"
#include "platform/ProgramFolder.h"
#include "platform/QtClipboard.h"
#include "platform/QtDialogs.h"
#include "platform/QtLauncher.h"
#include "platform/QtSettingsStore.h"
#include "updater/InterruptedUpdate.h"
#include "updater/OpenSslVerifier.h"
#include "updater/RunningProgram.h"
#include "updater/UpdateBuild.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QScreen>

#include <clocale>
#include <iostream>
#include <optional>

namespace {

using calvane::EditorCommandLine;

EditorCommandLine parse(const QStringList& arguments) {
    std::vector<std::string> words;
    for (const QString& argument : arguments.mid(1))
        words.push_back(argument.toStdString());
    return calvane::parseEditorCommandLine(words);
}

// The answer to --help, --version or a wrong option; nothing when the editor is to start.
std::optional<int> answerWithoutWindows(const EditorCommandLine& line) {
    switch (line.action) {
    case EditorCommandLine::Action::Help:
        std::cout << calvane::editorUsage();
        return 0;
    case EditorCommandLine::Action::Version:
        std::cout << "calvane " << calvane::installedVersion() << '\n';
        return 0;
    case EditorCommandLine::Action::Usage:
        std::cerr << "calvane: unknown option " << line.unknownOption << "\n\n"
                  << calvane::editorUsage();
        return 2;
    case EditorCommandLine::Action::Run:
        break;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    using namespace calvane;
    // Before QApplication, which needs a display: only --help and --version are answered
    // here, since Qt's own options (-platform ...) are still among the words.
    QStringList rawArguments;
    for (int k = 0; k < argc; ++k)
        rawArguments << QString::fromLocal8Bit(argv[k]);
    const EditorCommandLine early = parse(rawArguments);
    if (early.action == EditorCommandLine::Action::Help ||
        early.action == EditorCommandLine::Action::Version)
        return *answerWithoutWindows(early);

    QApplication app(argc, argv);
    // Numbers in files and grids use a decimal point whatever the user's locale says.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("calvanev3"));
    QApplication::setOrganizationName(QStringLiteral("Marrowick"));
    const EditorCommandLine line = parse(app.arguments());
    if (const auto answered = answerWithoutWindows(line))
        return *answered;
    // Desktops match the windows to the installed desktop entry, and so to its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.marrowick.calvane"));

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

    QtSettingsStore store;
    QtDialogs dialogs;
    QtLauncher launcher;
    QtClipboard clipboard;
    AppContext context(folder, store, dialogs, launcher, clipboard);

    MainWindow mainWindow(context);
    AboutBox about(context, &mainWindow);
    mainWindow.setAboutHandler([&about] { about.exec(); });
    // Without a window manager (a bare X server) maximising does nothing: fill the screen.
    mainWindow.setGeometry(mainWindow.screen()->availableGeometry());
    mainWindow.showMaximized();
    if (line.splash)
        showSplashOver(mainWindow);
    // The ports are searched once the event loop runs, so start-up goes on meanwhile.
    mainWindow.searchDevicesAtStartup();

    for (const std::string& bin : line.bins)
        mainWindow.openFromCommandLine(QFileInfo(QString::fromStdString(bin)).absoluteFilePath());
    return QApplication::exec();
}
