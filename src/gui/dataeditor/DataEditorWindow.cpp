/*
 * Main window of the data editor: it builds the information bar, menus and tool bars, loads a bin
 * into the EditorDocument with or without its linked definition, saves it under its own or a new
 * name, and opens the definition editor over the document's definition. Loading runs in a fixed
 * order: first the document loads; then the info label, checksum, edit history, saved mark,
 * compare state and tree are set up from the new image; last the collected notices are shown. A
 * refused load reports why, emits loadRefused and closes the window. Both saves commit typed cells
 * first and end in finishSave, which also lists the saved name in the host's recent files. The
 * destructor deletes the definition editor and releases the window's ports.
 */
#include "DataEditorWindow.h"

#include "dataeditor/DataEditorCompare.h"
#include "dataeditor/EditorHost.h"
#include "defeditor/DefinitionEditorWindow.h"
#include "graph/TagGraphs.h"
#include "gui/AppContext.h"
#include "widgets/ClickableLabel.h"
#include "widgets/ElidedLabel.h"

#include "app/DefinitionFinder.h"
#include "defs/DefFile.h"
#include "image/LoadWarning.h"
#include "image/SaveSummary.h"
#include "util/FileIO.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

namespace calvane {

namespace fs = std::filesystem;

namespace {
fs::path toPath(const QString& path) {
    return fs::path(path.toStdString());
}
QString toQString(const fs::path& path) {
    return QString::fromStdString(path.string());
}
QString toQString(const std::string& text) {
    return QString::fromStdString(text);
}
} // namespace

// Widgets go onto the information bar in this order: units, message, definition info, checksum,
// split by separators. m_compare is made before buildMenus, which calls its buildMenu, and
// buildLayout runs before buildMenus too.
DataEditorWindow::DataEditorWindow(AppContext& context, EditorHost& host, QWidget* parent)
    : QMainWindow(parent), m_context(context), m_host(host) {
    setObjectName(QStringLiteral("TForm11"));
    // With this attribute every close deletes the window, including the one a refused load makes.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Data Editor"));

    auto* bar = addToolBar(QStringLiteral("Information"));
    bar->setObjectName(QStringLiteral("info_toolbar"));
    bar->setMovable(false);
    m_units = new QLabel(bar);
    m_units->setObjectName(QStringLiteral("xy_data_units"));
    // Messages name whole paths: elided, they leave the information label in sight.
    m_message = new ElidedLabel(bar);
    m_message->setObjectName(QStringLiteral("message_label"));
    m_info = new ClickableLabel(bar);
    m_info->setObjectName(QStringLiteral("def_label_name"));
    m_info->setToolTip(tr("Double-click for the files' dates"));
    m_checksumLabel = new QLabel(bar);
    m_checksumLabel->setObjectName(QStringLiteral("checksum_label"));
    bar->addWidget(m_units);
    bar->addSeparator();
    bar->addWidget(m_message);
    bar->addSeparator();
    bar->addWidget(m_info);
    bar->addSeparator();
    bar->addWidget(m_checksumLabel);
    connect(m_info, &ClickableLabel::doubleClicked, this, &DataEditorWindow::showFileTimes);

    statusBar()->setObjectName(QStringLiteral("status_bar"));
    // A widget of the bar, not a message: a tool tip's status text shown while hovering
    // hides it for a moment instead of replacing it.
    m_statusLine = new QLabel(statusBar());
    m_statusLine->setObjectName(QStringLiteral("status_line"));
    // Stretch 1 lets the status label take the whole free width of the bar.
    statusBar()->addWidget(m_statusLine, 1);
    m_compare = new DataEditorCompare(*this);
    buildLayout();
    buildMenus();
}

void DataEditorWindow::buildMenus() {
    QMenu* files = menuBar()->addMenu(QStringLiteral("Binary Files"));
    files->setObjectName(QStringLiteral("BinaryFiles1"));
    QAction* open =
        files->addAction(QStringLiteral("&Open Binary "), this, &DataEditorWindow::openBinary);
    open->setObjectName(QStringLiteral("OpenBinary1"));
    // m_compare gets the menu at this point, so anything it adds comes after Open and before Save
    // As.
    m_compare->buildMenu(files);
    QAction* saveAsAction =
        files->addAction(QStringLiteral("Save &As..."), this, &DataEditorWindow::saveAs);
    saveAsAction->setObjectName(QStringLiteral("SaveAs1"));
    QAction* sorrel = files->addAction(QStringLiteral("Export to Sorrel Text File"));
    sorrel->setObjectName(QStringLiteral("ExporttoSorrelTextFile1"));
    QAction* close = files->addAction(QStringLiteral("&Close"), this, &QWidget::close);
    close->setObjectName(QStringLiteral("Close1"));

    QMenu* defs = menuBar()->addMenu(QStringLiteral("Definitions"));
    defs->setObjectName(QStringLiteral("Definitions1"));
    QAction* tags =
        defs->addAction(QStringLiteral("&Tags"), this, [this] { showDefinitionEditor(false); });
    tags->setObjectName(QStringLiteral("Tags1"));
    QAction* linksAction =
        defs->addAction(QStringLiteral("&Links"), this, [this] { showDefinitionEditor(true); });
    linksAction->setObjectName(QStringLiteral("Links1"));
    QAction* defSaveAs =
        defs->addAction(QStringLiteral("Save &As..."), this, &DataEditorWindow::saveDefinitionAs);
    defSaveAs->setObjectName(QStringLiteral("DefinitionSaveAs1"));

    // On a row of its own, so the information bar above keeps the window's width.
    addToolBarBreak();
    auto* tools = addToolBar(QStringLiteral("Window"));
    tools->setObjectName(QStringLiteral("window_toolbar"));
    QAction* saveButton = tools->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton),
                                           tr("Save As"), this, &DataEditorWindow::saveAs);
    saveButton->setObjectName(QStringLiteral("save_as_button"));
    saveButton->setStatusTip(tr("Save the bin under a new name"));
    QAction* graphics =
        tools->addAction(tr("GRAPHICS"), this, [this] { m_pages->setCurrentIndex(1); });
    graphics->setObjectName(QStringLiteral("graphics_button"));
    graphics->setStatusTip(tr("Show the graph of the tag"));
    // The GRAPHICS button is enabled only while the graphs report that charts are shown.
    connect(m_graphs, &TagGraphs::chartsShownChanged, graphics, &QAction::setEnabled);
    buildDeviceButtons(tools);
}

DataEditorWindow::~DataEditorWindow() {
    delete m_defEditor.data(); // it edits this window's definition holder
    // A closing window lets go of its ports.
    m_context.channels.remove(m_channels);
    m_channels.emulator.disconnect();
    m_channels.programmer.disconnect();
}

QString DataEditorWindow::binPath() const {
    return toQString(m_document.image().binPath());
}

QString DataEditorWindow::infoText() const {
    return m_info->text();
}
QString DataEditorWindow::messageText() const {
    return m_message->text();
}

// Opening from the tree uses the main byte configuration and the tree's separator in the info
// label.
bool DataEditorWindow::LoadTree(const QString& binPath) {
    return load(binPath, m_context.settings.byteConfigMain(), kLabelSeparatorLoadTree);
}

// The definition path is ignored; this load differs from LoadTree only in the device byte
// configuration and the separator.
bool DataEditorWindow::LoadBinWithDef(const QString& binPath, const QString& /*defPath*/) {
    return load(binPath, m_context.settings.byteConfigDevice(), kLabelSeparator);
}

bool DataEditorWindow::load(const QString& binPath, int byteConfig, const char* separator,
                            Definition definition) {
    // The link list file named in the settings is handed to the document for both kinds of load.
    const std::filesystem::path linkList = m_context.settings.definitionFileName();
    const auto report =
        definition == Definition::Linked
            ? m_document.load(toPath(binPath), byteConfig, linkList)
            : m_document.loadWithoutDefinition(toPath(binPath), byteConfig, linkList);
    using Kind = EditorDocument::LoadFailure::Kind;
    if (!report.ok()) {
        const QString reason = toQString(report.failure.message);
        // When the link list cannot be loaded, the reason stands in for the path, so the message
        // shows it twice: a reason X gives X, a blank line, then X.
        if (report.failure.kind == Kind::Definition) {
            // The link list names the definition even when it was refused.
            DefLinkList links;
            QString defPath = reason;
            if (links.LoadLinkList(m_context.settings.definitionFileName()))
                defPath = toQString(links.FindLinkedDef(binPath.toStdString()));
            m_context.dialogs.message(
                this,
                QStringLiteral("DEFINITION FILE INTEGRITY ERROR--not an accepted definition file"),
                defPath + QStringLiteral("\n\n") + reason);
        } else {
            m_context.dialogs.message(this, tr("Cannot open the bin"), reason);
        }
        // Callers must not use the window after false: loadRefused is emitted, and close deletes
        // the window.
        emit loadRefused();
        close();
        return false;
    }
    setWindowTitle(binPath);
    // Offered before the rest of the setup; a cancelled or failed save leaves the new definition
    // unsaved on disk.
    if (report.definition.fileMissing)
        offerNewDefinition();
    // The label shows the file's length here; after a save, finishSave shows the image length
    // instead.
    setInfo(separator, m_document.image().fileLength());
    startChecksum();
    // The history starts from the image as just loaded, so undo cannot reach back past this load,
    // and markSaved then counts that state as unmodified.
    startHistory();
    markSaved();
    m_compare->loaded(byteConfig);
    rebuildTree();
    // An open definition editor is refreshed so that it shows the definition just loaded.
    if (m_defEditor)
        m_defEditor->refreshFromHolder();
    QStringList notes;
    if (!report.linkList.notice.empty())
        notes << toQString(report.linkList.notice);
    if (const std::string warning = loadWarning(m_document.image()); !warning.empty())
        notes << toQString(warning);
    for (const std::string& warning : report.definition.warnings)
        notes << toQString(warning);
    // Notes are joined with two spaces: a link list notice A and a warning B give "A  B"; with no
    // notes the message is cleared.
    setMessage(notes.join(QStringLiteral("  ")));
    return true;
}

void DataEditorWindow::offerNewDefinition() {
    // The linked definition does not exist yet: the new, empty one needs a file.
    const QString chosen = m_context.dialogs.saveFile(
        this, tr("Save the new definition as"), QStringLiteral("Definition Files|*.DEF"),
        m_context.folder.definitions(),
        QFileInfo(toQString(m_document.image().defPath())).fileName());
    // Cancelling leaves the new definition in memory only, with no message.
    if (chosen.isEmpty())
        return;
    auto saved = SaveDefFile(m_document.definition(), toPath(chosen));
    if (!saved)
        m_context.dialogs.message(this, tr("Definition not saved"), toQString(saved.message()));
}

void DataEditorWindow::setMessage(const QString& text) {
    m_message->setText(text);
    // repaint paints at once, so a message such as Saving Data shows before a long save holds up
    // the event loop.
    m_message->repaint();
}

void DataEditorWindow::setInfo(const char* separator, std::uint32_t length) {
    m_info->setText(toQString(m_document.infoLabel(separator, length)));
}

void DataEditorWindow::startChecksum() {
    m_checksum.recognise(m_document.image());
    showChecksum();
}

void DataEditorWindow::showChecksum() {
    m_checksumLabel->setText(toQString(m_checksum.label(m_document.image())));
}

bool DataEditorWindow::finishSave(const Result<SaveReport>& result, const QString& target) {
    // A failed save clears the Saving Data message and leaves the title and saved mark as they
    // were.
    if (!result) {
        setMessage(QString());
        m_context.dialogs.message(this, tr("Save failed"), toQString(result.message()));
        return false;
    }
    setWindowTitle(target);
    // A link list that fails to save is reported, but the bin still counts as saved and the rest
    // of the steps go on.
    if (!result->linkSaveStatus.ok())
        m_context.dialogs.message(this, tr("Link list not saved"),
                                  toQString(result->linkSaveStatus.message()));
    setInfo(kLabelSeparator, m_document.image().imageLength());
    setMessage(toQString(saveSummary(toPath(target), *result)));
    m_messageIsNote = true;
    markSaved();
    // Listed under the name saved, so reopening from the recent files finds the edits.
    m_host.addToHistory(target);
    return true;
}

bool DataEditorWindow::SaveBin() {
    if (!m_document.loaded() || !commitEdits())
        return false;
    setMessage(QStringLiteral(" Saving Data..."));
    // The name shown and listed comes from saveBinTarget, worked out apart from the save itself
    // from the same folder and the bin's path.
    const fs::path target =
        saveBinTarget(toPath(m_context.folder.path()), m_document.image().binPath());
    return finishSave(m_document.save(toPath(m_context.folder.path())), toQString(target));
}

bool DataEditorWindow::saveAs() {
    if (!m_document.loaded() || !commitEdits())
        return false;
    const QString caption = binPath();
    const QString chosen =
        m_context.dialogs.saveFile(this, tr("Save As"), QStringLiteral("Binary File|*.BIN"),
                                   m_context.folder.bins(), QFileInfo(caption).fileName());
    // Cancelling resets the info label to the image length and saves nothing.
    if (chosen.isEmpty()) {
        setInfo(kLabelSeparator, m_document.image().imageLength());
        return false;
    }
    // saveAsTarget may change the chosen name; the changed name is used for both the save and the
    // title.
    const QString target = toQString(saveAsTarget(toPath(chosen)));
    setMessage(QStringLiteral(" Saving Data..."));
    return finishSave(m_document.saveAs(toPath(target), toPath(m_context.folder.path())), target);
}

void DataEditorWindow::openBinary() {
    DefLinkList links;
    // A damaged list is set aside and an empty one started, so it cannot block every open.
    const auto loaded = links.loadForOpening(m_context.settings.definitionFileName());
    if (!loaded) {
        m_context.dialogs.message(this, tr("Link list"), toQString(loaded.message()));
        return;
    }
    if (!loaded->notice.empty())
        m_context.dialogs.message(this, tr("Link list"), toQString(loaded->notice));
    const QString path = m_context.dialogs.openFile(
        this, tr("Open Binary"), QStringLiteral("EEC Binary Files|*.BIN"), m_context.folder.bins(),
        QStringLiteral("*.PBF"));
    if (path.isEmpty())
        return;
    // An unlinked bin gets three choices: OK opens the links page and no bin; the second opens the
    // bin without a definition once unsaved changes are dealt with; Cancel does nothing.
    if (!links.IsBinLinked(path.toStdString())) {
        const int choice = m_context.dialogs.choose(
            this, QString::fromLatin1(kNotLinkedCaption) + path,
            toQString(notLinkedBeforeEditingText(path.toStdString())),
            {QStringLiteral("OK"), QString::fromLatin1(kOpenWithoutDefinition),
             QStringLiteral("Cancel")});
        if (choice == 0)
            showDefinitionEditor(true);
        else if (choice == 1 && maybeKeepChanges())
            openWithoutDefinition(path);
        return;
    }
    // A linked bin is opened through LoadTree once unsaved changes are dealt with; a refused load
    // closes this window.
    if (!maybeKeepChanges())
        return;
    LoadTree(path);
}

void DataEditorWindow::saveDefinitionAs() {
    if (!requireTags(tr("Save Definition As")))
        return;
    const QString source = toQString(m_document.image().defPath());
    // Filter index 1 preselects the Definition File entry.
    const QString chosen =
        m_context.dialogs.saveFile(this, tr("Save Definition As"),
                                   QStringLiteral("EEC Binary File|*.BIN|Definition File|*.DEF"),
                                   m_context.folder.definitions(), QFileInfo(source).fileName(), 1);
    if (chosen.isEmpty())
        return;
    // A name without a suffix gets .DEF: name becomes name.DEF, while name.bin is kept as typed.
    const QString target = QFileInfo(chosen).suffix().isEmpty() ? chosen + ".DEF" : chosen;
    // The definition file is copied byte for byte as it stands on disk, not as the window holds
    // it. A read failure's status is passed on, so one message covers both reading and writing.
    auto bytes = readFileBytes(toPath(source));
    Status copied = bytes ? writeFileAtomic(toPath(target), *bytes) : bytes.status();
    if (!copied)
        m_context.dialogs.message(this, tr("Definition not copied"), toQString(copied.message()));
}

void DataEditorWindow::showFileTimes() {
    auto block = [](const QString& path) {
        const QFileInfo info(path);
        // On a file system without creation times, birthTime is invalid and the Created line stays
        // empty.
        const QLocale locale = QLocale::system();
        return info.fileName().toUpper() + QStringLiteral("\nCreated \t: ") +
               locale.toString(info.birthTime().toLocalTime(), QLocale::ShortFormat) +
               QStringLiteral("\nModified\t: ") +
               locale.toString(info.lastModified().toLocalTime(), QLocale::ShortFormat) +
               QStringLiteral("\n\n");
    };
    QString text = block(binPath());
    // The definition's block is added only when the window has a definition.
    if (m_document.hasDefinition())
        text += block(toQString(m_document.image().defPath()));
    m_context.dialogs.message(this, tr("File times"), text);
}

DefinitionEditorWindow* DataEditorWindow::showDefinitionEditor(bool linksPage) {
    // Made once and then reused; every call refreshes it from the document before showing the
    // chosen page.
    if (!m_defEditor) {
        // A window of its own (deleted with this one): as a child tool window it would share
        // the frame's shortcuts, and Ctrl+S would be ambiguous.
        m_defEditor =
            new DefinitionEditorWindow(m_context, m_document.definition(), m_document.links());
        // Queued: the refresh may close this very window.
        connect(
            m_defEditor, &DefinitionEditorWindow::definitionSaved, this,
            [this](const QString& path) { m_host.refreshEditorsOf(path); }, Qt::QueuedConnection);
        connect(m_defEditor, &DefinitionEditorWindow::editorOpened, this,
                [this](DefinitionEditorWindow* opened) { m_host.adoptDefinitionEditor(opened); });
        // Cleared first, so nothing held for the old definition is left in it when rebuildTree
        // runs.
        connect(m_defEditor, &DefinitionEditorWindow::definitionLoaded, this, [this] {
            m_treeData.clear();
            rebuildTree();
        });
    }
    m_defEditor->refreshFromHolder();
    if (linksPage)
        m_defEditor->showLinksPage();
    else
        m_defEditor->showTagsPage();
    m_defEditor->show();
    m_defEditor->raise();
    return m_defEditor;
}

} // namespace calvane
