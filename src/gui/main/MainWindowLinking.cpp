// Linking a bin that no definition is known for: the not-linked message with its three
// choices, "Select a definition file" (a DEF, or an XDF imported into the definitions
// folder), and the order that keeps the link list clean: a row is written only after its
// definition loaded.

#include "MainWindow.h"

#include "dataeditor/DataEditorWindow.h"
#include "gui/AppContext.h"

#include "app/DefinitionFinder.h"
#include "defs/DefFile.h"
#include "defs/LinkList.h"
#include "formats/xdf/XdfImport.h"

#include <QFileInfo>

namespace calvane {

namespace {

namespace fs = std::filesystem;

fs::path toPath(const QString& path) {
    return fs::path(path.toStdString());
}
QString toQString(const std::string& text) {
    return QString::fromStdString(text);
}

enum NotLinkedChoice { LinkDefinition, OpenWithoutDefinition, CancelOpen };

constexpr const char* kImportXdfCaption = "Import XDF";
// A summary longer than this is cut in the message box: an XDF with thousands of
// overlapping rows would give a box taller than any screen.
constexpr int kSummaryLines = 25;

QString shortSummary(const std::string& summary) {
    QStringList lines = toQString(summary).split('\n', Qt::SkipEmptyParts);
    if (lines.size() > kSummaryLines) {
        const auto more = lines.size() - kSummaryLines;
        lines = lines.mid(0, kSummaryLines);
        lines << QStringLiteral("... and %1 more lines").arg(more);
    }
    return lines.join('\n');
}

} // namespace

bool MainWindow::openNotLinked(const DefinitionRoute& route, const QString& binPath,
                               OpenMode mode) {
    const int choice =
        m_context.dialogs.choose(this, toQString(route.caption), toQString(route.text),
                                 {QStringLiteral("OK"), QString::fromLatin1(kOpenWithoutDefinition),
                                  QStringLiteral("Cancel")});
    bool opened = false;
    if (choice == LinkDefinition) {
        if (!linkWithDialog(mode == OpenMode::Dialog ? binPath.toLower() : binPath))
            return false;
        opened = createDataEditor()->LoadTree(binPath);
    } else if (choice == OpenWithoutDefinition) {
        opened = createDataEditor()->openWithoutDefinition(binPath);
    }
    if (opened)
        addToHistory(binPath);
    return opened;
}

bool MainWindow::linkWithDialog(const QString& rowPath) {
    const QString chosen = m_context.dialogs.openFile(
        this, tr("Select a definition file"), QStringLiteral("Definition Files|*.DEF;*.XDF"),
        m_context.folder.definitions(), QString());
    if (chosen.isEmpty())
        return false; // Cancel writes nothing
    QString definition = chosen;
    if (QFileInfo(chosen).suffix().compare(QStringLiteral("xdf"), Qt::CaseInsensitive) == 0) {
        const auto imported = importXdfForLink(chosen);
        if (!imported)
            return false;
        definition = *imported;
    }
    // A refused file linked anyway would leave a row that blocks the bin from then on.
    if (!definitionLoads(definition))
        return false;
    DefLinkList links;
    links.setFile(toPath(linkListFile()));
    // Added to the file as it is now, so links other windows wrote meanwhile stay.
    const Status saved = links.AddLink(rowPath.toStdString(), definition.toStdString());
    if (!saved) {
        m_context.dialogs.message(this, tr("Link list"), toQString(saved.message()));
        return false;
    }
    return links.IsBinLinked(rowPath.toStdString());
}

std::optional<QString> MainWindow::importXdfForLink(const QString& xdf) {
    const QString caption = QString::fromLatin1(kImportXdfCaption);
    // Read first: a file that is no XDF is refused before anything is asked or written.
    auto imported = importXdfFile(toPath(xdf));
    if (!imported) {
        m_context.dialogs.message(this, caption, toQString(imported.message()));
        return std::nullopt;
    }
    const fs::path target =
        importedDefinitionPath(toPath(m_context.folder.definitions()), toPath(xdf));
    const QString targetText = QString::fromStdString(target.string());
    if (QFileInfo::exists(targetText) &&
        !m_context.dialogs.confirm(this, caption,
                                   tr("%1 already exists. Replace it with the definition "
                                      "imported from %2?")
                                       .arg(targetText, xdf)))
        return std::nullopt;
    auto saved = SaveDefFile(imported->definition, target);
    if (!saved) {
        m_context.dialogs.message(this, caption, toQString(saved.message()));
        return std::nullopt;
    }
    const QString savedPath = QString::fromStdString(saved->string());
    m_context.dialogs.message(this, caption,
                              shortSummary(summaryText(imported->report)) +
                                  tr("\n\nSaved as %1").arg(savedPath));
    return savedPath;
}

bool MainWindow::definitionLoads(const QString& definition) {
    const auto rows = readDefinitionRows(toPath(definition));
    if (rows)
        return true;
    m_context.dialogs.message(
        this, QStringLiteral("DEFINITION FILE INTEGRITY ERROR--not an accepted definition file"),
        definition + QStringLiteral("\n\n") + toQString(rows.message()));
    return false;
}

} // namespace calvane
