// Where the MAF editor's table comes from and goes to: the data editor that opened it, the
// files a user opens, ".MAF" and ".EEC" files, and the way back into that data editor.

#include "MafEditorWindow.h"

#include "dataeditor/DataEditorWindow.h"
#include "dataeditor/EditorHost.h"
#include "gui/AppContext.h"

#include "maf/MafFiles.h"
#include "maf/MafImage.h"
#include "maf/MafMonotone.h"
#include "maf/MafOffset.h"

#include <QCheckBox>
#include <QLineEdit>

namespace calvane {

namespace {

namespace fs = std::filesystem;

fs::path toPath(const QString& path) {
    return fs::path(path.toStdString());
}
QString qs(const std::string& text) {
    return QString::fromStdString(text);
}
// Paths are compared without regard to case, so "C:\X.BIN" and "c:\x.bin" count as the same file.
bool samePath(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The filter order matters: saveAs treats filter 1 as the ".EEC" text and every other index as a
// ".MAF" file.
constexpr const char* kOpenFilter = "MAF Files|*.MAF|Sorrel Files|*.EEC";
constexpr const char* kSaveAsFilter = "MAF Binary File|*.MAF|Sorrel File|*.EEC";
// Where the ".EEC" text window opens in the frame: width 350, top 200, height 200.
const QRect kEecTextPlacement(0, 200, 350, 200);

} // namespace

// The check box and the text together make the AddressBox. The calls that take a box receive it as
// a modifiable value, and showAddressBox puts the result back into the widgets.
maf::AddressBox MafEditorWindow::addressBox() const {
    return {m_userAddress->isChecked(), m_address->text().toStdString()};
}

void MafEditorWindow::showAddressBox(const maf::AddressBox& box) {
    m_userAddress->setChecked(box.checked);
    m_address->setText(qs(box.text));
}

// Takes the table from a data editor. It keeps the editor, its bin path, its definition and a copy
// of its image, then reads the table at the address of the MAF tag, with the address box checked.
void MafEditorWindow::editTableOf(DataEditorWindow* editor) {
    m_source = editor;
    m_openedFromEditor = true;
    m_sourcePath = editor->binPath();
    m_definition = editor->document().definition();
    const auto image = editor->document().image().imageBytes();
    m_image.assign(image.begin(), image.end());
    setWindowTitle(m_sourcePath);

    const TagDef tag = m_definition.tagByName(maf::kMafTagName);
    maf::AddressBox box{true, maf::addressBoxText(tag.addr)};
    // The address widgets are shown only on this path: windows that were not opened by a data
    // editor keep them hidden.
    m_userAddress->show();
    m_address->show();
    // The ADDR is an offset of the image the editor holds, whatever layout its file has:
    // the table is read from, and written back into, that image.
    const Result<std::size_t> offset = maf::mafOffsetFor(m_image, box);
    showAddressBox(box);
    if (!offset) {
        tell(m_sourcePath, qs(offset.message()));
        return;
    }
    const Status read =
        maf::readTableFromImage(m_table, m_image, *offset, maf::scalesFromDefinition(m_definition));
    if (!read)
        tell(m_sourcePath, qs(read.message()));
    // This runs even when the read failed, so the grid and plot show whatever the read left in the
    // table.
    m_table.updateYRange();
    tableChanged();
}

void MafEditorWindow::openFile() {
    if (!commitEdits())
        return;
    const QString path = m_context.dialogs.openFile(
        this, tr("Open"), QString::fromLatin1(kOpenFilter), m_context.folder.path(), QString());
    if (path.isEmpty())
        return;
    maf::AddressBox box = addressBox();
    // The address box goes in and comes back even on failure. The caption changes only on success,
    // so Save still targets the previous path.
    const Status opened = maf::openMafPath(m_table, toPath(path), m_definition, box);
    showAddressBox(box);
    if (!opened) {
        tell(path, qs(opened.message()));
        return;
    }
    setWindowTitle(path);
    tableChanged();
}

void MafEditorWindow::save() {
    if (!commitEdits())
        return;
    // Save writes to the path in the caption. An empty table writes nothing and gives no message.
    const QString path = windowTitle();
    if (m_table.count() == 0)
        return;
    const maf::MafFileKind kind = maf::fileKindOf(toPath(path));
    // Only a bin, ".EEC" or ".MAF" caption writes anything; only then is the shape asked.
    const bool writes = kind == maf::MafFileKind::Bin || kind == maf::MafFileKind::Eec ||
                        kind == maf::MafFileKind::Maf;
    if (!writes || !acceptCurveShape())
        return;
    switch (kind) {
    case maf::MafFileKind::Bin:
        // A bin caption hands the table back to the data editor using the table's own scales and
        // the VoltsAbove52 rule. writeFile's hand-back uses the definition's scales and
        // ProductAbove65535 instead.
        handBack(path, m_table.scales(), maf::TopRowRule::VoltsAbove52);
        return;
    case maf::MafFileKind::Eec:
        writeFile(path, Writing::Eec);
        return;
    case maf::MafFileKind::Maf:
        writeFile(path, Writing::Maf);
        return;
    case maf::MafFileKind::Txt:
    case maf::MafFileKind::Unknown:
        return;
    }
}

void MafEditorWindow::saveAs() {
    if (!commitEdits())
        return;
    const Dialogs::SavePath chosen =
        m_context.dialogs.saveFileAndFilter(this, tr("Save As"), QString::fromLatin1(kSaveAsFilter),
                                            m_context.folder.path(), QString());
    // A cancelled box or a declined shape question writes nothing.
    if (chosen.path.isEmpty() || !acceptCurveShape())
        return;
    // The second filter writes the tuner's text, the first a ".MAF" file.
    const Writing what = chosen.filter == 1 ? Writing::Eec : Writing::Maf;
    // The chosen filter decides the extension, ".eec" or ".maf", and the path passes through
    // withExtensionUnlessContained before writing.
    const fs::path target = maf::withExtensionUnlessContained(
        toPath(chosen.path), what == Writing::Eec ? ".eec" : ".maf");
    writeFile(qs(target.string()), what);
}

bool MafEditorWindow::acceptCurveShape() {
    // Returns true when no flow fall is found. Otherwise the user is asked about the first fall,
    // and answering no cancels the write.
    const std::optional<maf::FlowFall> fall = maf::firstFlowFall(m_table);
    return !fall || m_context.dialogs.confirm(this, tr("MAF curve not monotone"),
                                              qs(maf::flowFallQuestion(*fall)));
}

void MafEditorWindow::writeFile(const QString& path, Writing what) {
    const Status written = what == Writing::Eec ? maf::writeEecFile(toPath(path), m_table)
                                                : maf::writeMafFile(toPath(path), m_table);
    if (!written) {
        tell(tr("File not saved"), qs(written.message()));
        return;
    }
    // Only a successful write moves the caption to the new path. For ".EEC" the text is then also
    // shown in the host's text window, when there is a host.
    setWindowTitle(path);
    if (what == Writing::Eec && m_host)
        m_host->showTextWindow(path, qs(maf::eecText(m_table)), kEecTextPlacement);
    // A window that no data editor opened has no image to write into.
    if (m_openedFromEditor)
        handBack(m_sourcePath, maf::scalesFromDefinition(m_definition),
                 maf::TopRowRule::ProductAbove65535);
}

// For the data editor's own bin, the image held in memory is searched rather than the file on
// disk. Any other path is read from disk first, and a failed read is told and gives no offset.
std::optional<std::size_t> MafEditorWindow::tableOffsetFor(const QString& path) {
    Bytes file;
    if (m_openedFromEditor && samePath(path, m_sourcePath)) {
        file = m_image;
    } else {
        auto read = readFileBytes(toPath(path));
        if (!read) {
            tell(path, qs(read.message()));
            return std::nullopt;
        }
        file = std::move(*read);
    }
    maf::AddressBox box = addressBox();
    const Result<std::size_t> offset = maf::mafOffsetFor(file, box);
    showAddressBox(box);
    if (!offset) {
        tell(path, qs(offset.message()));
        return std::nullopt;
    }
    return *offset;
}

// The two failures are kept apart: one where no data editor ever opened this window, and one where
// the editor that did is gone.
DataEditorWindow* MafEditorWindow::targetEditor() {
    if (!m_openedFromEditor) {
        tell(windowTitle(), tr("No data editor opened this MAF editor: there is no image to "
                               "write the table into."));
        return nullptr;
    }
    if (!m_source) {
        tell(m_sourcePath, tr("The data editor of %1 has been closed: the MAF table was not "
                              "written.")
                               .arg(m_sourcePath));
        return nullptr;
    }
    return m_source;
}

void MafEditorWindow::handBack(const QString& offsetPath, maf::MafScales scales,
                               maf::TopRowRule rule) {
    DataEditorWindow* editor = targetEditor();
    if (!editor)
        return;
    const std::optional<std::size_t> offset = tableOffsetFor(offsetPath);
    if (!offset)
        return;
    // The table is written into a copy of the image. m_image is replaced only after the editor has
    // taken the table, so a failure at either step leaves the held image as it was.
    Bytes image = m_image;
    const Status written = maf::writeTableIntoImage(m_table, image, *offset, scales, rule);
    if (!written) {
        tell(m_sourcePath, qs(written.message()));
        return;
    }
    // Only kMafTableBytes bytes starting at the offset are passed to the editor, not the whole
    // image.
    const std::span<const std::uint8_t> table(image.data() + *offset, maf::kMafTableBytes);
    const Status taken = editor->writeMafTable(static_cast<std::uint32_t>(*offset), table);
    if (!taken) {
        tell(m_sourcePath, qs(taken.message()));
        return;
    }
    m_image = std::move(image);
}

} // namespace calvane
