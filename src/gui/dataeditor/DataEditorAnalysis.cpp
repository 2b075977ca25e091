// The code-analysis items of the data editor's tag popup: each runs a core report, writes it
// and shows it. Listings of the bin file read it again from disk, so edits not yet saved are
// not seen; the others read the image as the window holds it.

#include "DataEditorWindow.h"

#include "dataeditor/EditorHost.h"
#include "defeditor/DefinitionEditorWindow.h"
#include "gui/AppContext.h"
#include "hexeditor/ResultsTreeDialog.h"
#include "platform/AnsiText.h"

#include "analysis/AnalysisReports.h"
#include "analysis/ReportWarning.h"
#include "util/FileIO.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QProgressDialog>
#include <QTreeWidget>

namespace calvane {

namespace {

namespace fs = std::filesystem;
using namespace analysis;

// Paths cross between Qt and std::filesystem through std::string in both directions.
fs::path toPath(const QString& path) {
    return fs::path(path.toStdString());
}
QString toQString(const fs::path& path) {
    return QString::fromStdString(path.string());
}

// The ported definition's window is titled with the file name its Save writes.
constexpr const char* kPortedDefinitionName = "auto_gen.def";

} // namespace

// hexEditor must already be in m_tagPopup, because createDef is inserted before it while
// everything else is appended at the popup's end.
void DataEditorWindow::buildAnalysisItems(QAction* hexEditor) {
    // "Create New DEF File From Bin" stands before "Hex Editor", the listings after it.
    QAction* createDef = new QAction(QStringLiteral("Create New DEF File From Bin"), m_tagPopup);
    createDef->setObjectName(QStringLiteral("CreateDEFFile1"));
    connect(createDef, &QAction::triggered, this, &DataEditorWindow::CreateDEFFile1Click);
    m_tagPopup->insertAction(hexEditor, createDef);
    // Each entry pairs a caption, an object name and the handler slot; addTagPopupItems turns them
    // into actions.
    const TagPopupItem listings[] = {
        {"Show ASM Trends For EEC-V", "ListASMCodeForEECV1",
         &DataEditorWindow::ListASMCodeForEECV1Click},
        {"Show ASM Trends For EEC-IV", "ListASMCodeforEECIV1",
         &DataEditorWindow::ListASMCodeforEECIV1Click},
        {"Show REG_00 CMPB Loads", "ShowREG00CMPBLoads1",
         &DataEditorWindow::ShowREG00CMPBLoads1Click},
        {"Show 0x45 Loads", "Show0x45Loads1", &DataEditorWindow::Show0x45Loads1Click},
    };
    // The calibration finders stand between the code listings and the listing tools.
    const TagPopupItem tools[] = {
        {"Get Switch From Text", "GetSwitchFromText1", &DataEditorWindow::GetSwitchFromText1Click},
        {"Find Like  EEC4 Processors This Folder", "FindLikeProcessorsThisFolder1",
         &DataEditorWindow::FindLikeProcessorsThisFolder1Click},
        {"Parse LOOM1 LST File", "ParseLOOM1LSTFile1", &DataEditorWindow::ParseLOOM1LSTFile1Click},
        {"Make Jump Table Dir List", "MakeJumpTableDirList1",
         &DataEditorWindow::MakeJumpTableDirList1Click},
    };
    // The three calls append in turn, so the finder items from buildFinderItems land between the
    // listings and the tools.
    addTagPopupItems(listings);
    buildFinderItems();
    addTagPopupItems(tools);
}

// Captions and names are read as Latin-1; addAction gives each action to the popup and connects it
// to the handler on this window.
void DataEditorWindow::addTagPopupItems(std::span<const TagPopupItem> items) {
    for (const TagPopupItem& item : items) {
        QAction* action =
            m_tagPopup->addAction(QString::fromLatin1(item.caption), this, item.handler);
        action->setObjectName(QString::fromLatin1(item.name));
    }
}

// Reads the bin again from its path on disk with the main byte configuration, not the image held
// in memory. It returns none silently when no file is there, and none after a message box when
// loading fails.
std::optional<BinImage> DataEditorWindow::binAsStored() {
    const QString path = binPath();
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    auto image = BinImage::load(toPath(path), m_context.settings.byteConfigMain());
    if (!image) {
        m_context.dialogs.message(this, tr("Cannot read the bin"),
                                  QString::fromStdString(image.message()));
        return std::nullopt;
    }
    return std::move(*image);
}

// Writes the report under the reports folder, puts the outcome in the message label, and opens the
// viewer when the report asks. It returns the written path, or none when the write failed.
std::optional<QString> DataEditorWindow::writeReport(const Report& report) {
    // Every report lands in the program folder's reports folder under its own file name, so
    // the user finds it in one place whichever command wrote it.
    const QString file = m_context.folder.reportFile(toQString(report.file.filename()));
    // The report text's bytes are written as they are, with no re-encoding.
    const auto* text = reinterpret_cast<const std::uint8_t*>(report.text.data());
    const Status written = writeFileAtomic(toPath(file), {text, report.text.size()});
    // Set before either message, so a comparison's showCounts leaves this note in the label.
    m_messageIsNote = true;
    if (!written) {
        const QString reason = QString::fromStdString(written.message());
        setMessage(tr("Report not written: %1").arg(reason));
        // A failed write is reported both in the label and in a message box.
        m_context.dialogs.message(this, tr("Report not written"), reason);
        return std::nullopt;
    }
    setMessage(tr("Report written to %1").arg(file));
    if (report.openViewer)
        m_host.showReport(file);
    return file;
}

// For reports drawn from a bin: that bin's load warning is added to the report before it is
// written.
std::optional<QString> DataEditorWindow::writeReport(const Report& report, const BinImage& source) {
    return writeReport(withLoadWarning(report, source));
}

// The in-memory image is usable only when a bin is loaded and pending grid edits commit; the &&
// keeps commitEdits from running without a bin, and a refused commit stops the command.
bool DataEditorWindow::imageReady() {
    return m_document.loaded() && commitEdits();
}

// Nothing happens when the stored bin is absent or unreadable.
void DataEditorWindow::ListASMCodeForEECV1Click() {
    if (const auto bin = binAsStored())
        writeReport(AsmTrendsEecv(bin->imageBytes(), bin->binPath(), m_document.definition()),
                    *bin);
}

void DataEditorWindow::ListASMCodeforEECIV1Click() {
    const auto bin = binAsStored();
    if (!bin)
        return;
    const EecivListing listing =
        AsmTrendsEeciv(bin->imageBytes(), bin->binPath(), m_document.definition());
    // Shown before the viewer opens, and left open when the command ends.
    auto* groups = new ResultsTreeDialog(this);
    // The dialog deletes itself when closed.
    groups->setAttribute(Qt::WA_DeleteOnClose);
    groups->setWindowTitle(binPath());
    // One top-level item per register group, with its lines as children, each converted from ANSI
    // text.
    for (const RegisterGroup& group : listing.groups) {
        auto* root = new QTreeWidgetItem(groups->tree(), {fromAnsi(group.name)});
        for (const std::string& line : group.lines)
            new QTreeWidgetItem(root, {fromAnsi(line)});
    }
    // show() does not block, so the report is written and its viewer opened right after.
    groups->show();
    writeReport(listing.report, *bin);
}

void DataEditorWindow::ShowREG00CMPBLoads1Click() {
    if (const auto bin = binAsStored())
        writeReport(Reg00CmpbLoads(bin->imageBytes(), bin->binPath(), m_document.definition()),
                    *bin);
}

// Unlike the three listings above, this works on the image as the window holds it, after
// committing edits.
void DataEditorWindow::Show0x45Loads1Click() {
    if (imageReady())
        writeReport(Add45Loads(m_document.image().imageBytes(), m_document.image().binPath(),
                               m_document.definition()),
                    m_document.image());
}

void DataEditorWindow::CreateDEFFile1Click() {
    // The port carries this bin's tags over to another bin.
    if (!requireTags(QStringLiteral("Create New DEF File From Bin")))
        return;
    // The source bin is read from disk, as the listings read it.
    const auto bin = binAsStored();
    if (!bin)
        return;
    const QString otherPath = m_context.dialogs.openFile(
        this, tr("Open the bin to port the definition to"),
        QStringLiteral("EEC Binary Files|*.BIN"), m_context.folder.bins(), QString());
    // Cancelling the file dialog ends the command.
    if (otherPath.isEmpty())
        return;
    // The target bin loads with the same byte configuration as the source.
    auto other = BinImage::load(toPath(otherPath), m_context.settings.byteConfigMain());
    if (!other) {
        m_context.dialogs.message(this, tr("Cannot read the bin"),
                                  QString::fromStdString(other.message()));
        return;
    }
    PortedDefinition ported = PortDefinition(bin->imageBytes(), bin->binPath(), other->imageBytes(),
                                             other->binPath(), m_document.definition());
    // The report is written, and shown if it asks, before the editor opens; a failed write does
    // not stop the editor.
    writeReport(ported.report, *bin);
    // Unsaved: its Save writes auto_gen.def into the current folder.
    auto* editor = new DefinitionEditorWindow(m_context);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    // The ported definition replaces the editor's own, the path is set after the move so it
    // overrides whatever path the port carried, and refreshFromHolder redraws the editor from it.
    editor->definition() = std::move(ported.def);
    editor->definition().setPath(kPortedDefinitionName);
    editor->refreshFromHolder();
    m_host.adoptDefinitionEditor(editor);
    editor->show();
}

// Uses the in-memory image; the listing is chosen from the program folder with no file filter.
void DataEditorWindow::ParseLOOM1LSTFile1Click() {
    if (!imageReady())
        return;
    const QString listingPath = m_context.dialogs.openFile(
        this, tr("Open a LOOM1 listing"), QString(), m_context.folder.path(), QString());
    if (listingPath.isEmpty())
        return;
    // The listing's raw bytes become a std::string unchanged.
    auto listing = readFileBytes(toPath(listingPath));
    if (!listing) {
        m_context.dialogs.message(this, tr("Cannot read the listing"),
                                  QString::fromStdString(listing.message()));
        return;
    }
    writeReport(ParseLoomListing(std::string(listing->begin(), listing->end()), toPath(listingPath),
                                 m_document.image().imageBytes(), m_document.definition()),
                m_document.image());
}

// Only the image bytes go in; no definition is passed.
void DataEditorWindow::MakeJumpTableDirList1Click() {
    if (imageReady())
        writeReport(JumpTableDirList(m_document.image().imageBytes()), m_document.image());
}

// Neither imageReady nor binAsStored is called, so this runs even with no bin loaded.
void DataEditorWindow::GetSwitchFromText1Click() {
    const QString textPath = m_context.dialogs.openFile(
        this, tr("Open a listing"), QStringLiteral("EEC Binary Files|*.BIN|All Files|*.*"),
        m_context.folder.bins(), QString());
    // A cancelled dialog still writes (an empty) switch.txt and shows it.
    std::string text;
    if (!textPath.isEmpty()) {
        auto bytes = readFileBytes(toPath(textPath));
        if (!bytes) {
            m_context.dialogs.message(this, tr("Cannot read the listing"),
                                      QString::fromStdString(bytes.message()));
            return;
        }
        text.assign(bytes->begin(), bytes->end());
    }
    // There is no source bin, so the single-argument overload writes the report without a load
    // warning.
    writeReport(SwitchFromText(text));
}

// Looks in the current bin's folder for bins like the in-memory image.
void DataEditorWindow::FindLikeProcessorsThisFolder1Click() {
    if (!imageReady())
        return;
    // The range is 0..1 until the first callback sets the real total; the dialog is window-modal
    // and shows at once.
    QProgressDialog progress(tr("Looking for bins of the same processor..."), tr("Cancel"), 0, 1,
                             this);
    progress.setObjectName(QStringLiteral("processor_search_progress"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    // Called by the search as it goes: it updates the bar, runs the event loop so Cancel can be
    // pressed, and returns false to ask the search to stop.
    const FolderProgress step = [&progress](int done, int total) {
        progress.setMaximum(total);
        progress.setValue(done);
        QApplication::processEvents();
        return !progress.wasCanceled();
    };
    // Runs synchronously; the callback refers to the stack-held dialog, so it is only valid during
    // this call.
    const Report report = LikeProcessorsInFolder(m_document.image().imageBytes(),
                                                 toPath(QFileInfo(binPath()).absolutePath()),
                                                 m_context.settings.byteConfigMain(), step);
    // The progress dialog closes first; the report is written whether or not the search was
    // cancelled.
    progress.reset();
    writeReport(report, m_document.image());
}

} // namespace calvane
