#pragma once

#include "app/EditorDocument.h"

#include <QMainWindow>

class QLabel;
class QAction;

namespace calvane {

struct AppContext;
class ClickableLabel;
class EditorHost;

// One bin edited through its definition: an MDI child of the main window.
class DataEditorWindow : public QMainWindow {
    Q_OBJECT
public:
    DataEditorWindow(AppContext& context, EditorHost& host, QWidget* parent = nullptr);

    // Loads with the byte order of the main settings key and the link list's definition;
    // false when the window had to close (the reason was shown).
    bool LoadTree(const QString& binPath);
    // The same, with the byte order of the device key; the definition passed in only says
    // what the caller found: the link list decides.
    bool LoadBinWithDef(const QString& binPath, const QString& defPath);

    // File > Save of the main window, Save As of the window and the main window.
    bool SaveBin();
    bool saveAs();
    void openBinary();
    void saveDefinitionAs();
    void showFileTimes();

    QString binPath() const;
    EditorDocument& document() { return m_document; }
    const EditorDocument& document() const { return m_document; }
    QString infoText() const;
    QString messageText() const;

signals:
    // Emitted when a load failed and the window is about to close.
    void loadRefused();

private:
    bool load(const QString& binPath, int byteConfig, const char* separator);
    void setMessage(const QString& text);
    void setInfo(const char* separator, std::uint32_t length);
    bool finishSave(const Result<SaveReport>& result, const QString& target);
    void buildMenus();
    void offerNewDefinition();

    AppContext& m_context;
    EditorHost& m_host;
    EditorDocument m_document;
    QLabel* m_message = nullptr;
    ClickableLabel* m_info = nullptr;
    QLabel* m_units = nullptr;
};

using TForm11 = DataEditorWindow;

} // namespace calvane
