// A bin opened without a definition: the window holds the image and an empty definition, and
// the commands that need tags say that they have none.

#include "DataEditorWindow.h"

#include "gui/AppContext.h"

namespace calvane {

bool DataEditorWindow::openWithoutDefinition(const QString& binPath) {
    return load(binPath, m_context.settings.byteConfigMain(), kLabelSeparatorLoadTree,
                Definition::None);
}

bool DataEditorWindow::requireTags(const QString& command, const char* tag) {
    const bool present =
        tag ? m_document.definition().FindTagByName(tag) != 0 : m_document.hasDefinition();
    if (present)
        return true;
    QString text;
    if (m_document.hasDefinition())
        text = tr("The definition has no tag %1.").arg(QLatin1String(tag));
    else if (tag)
        text = tr("The bin is open without a definition, so it has no tag %1.")
                   .arg(QLatin1String(tag));
    else
        text = tr("The bin is open without a definition, so it has no tags to work with.");
    m_context.dialogs.message(this, command, text);
    return false;
}

} // namespace calvane
