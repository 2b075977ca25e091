#pragma once

#include "explorer/ExplorerFields.h"
#include "explorer/ExplorerView.h"
#include "util/FileIO.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;

namespace calvane {

namespace explorer {
struct SearchResult;
}
struct AppContext;
class DefinitionEditorWindow;
class StepSpinBox;
class TextGridModel;

// "BINARY EXPLORER": any address of an image as a small typed table, the searches around it
// and the definition rows made from it. A stay-on-top window of its own; several may be open,
// each with its own copy of the image. The commands themselves live in core (explorer/); the
// window keeps the fields, shows the view and asks the user for files.
class ExplorerWindow : public QWidget {
    Q_OBJECT
public:
    // newDefinitionEditor opens a shown, standalone definition editor that someone who
    // outlives this window owns (the first ADD TO DEF and AUTO_DEF show their rows in one).
    ExplorerWindow(AppContext& context,
                   std::function<DefinitionEditorWindow*()> newDefinitionEditor,
                   QWidget* parent = nullptr);

    // What an opener hands over: a copy of the image and the path of its file, which becomes
    // the caption.
    void setImage(const QString& binPath, Bytes image);
    // The same with the image read from the file; false (and an empty image) when it cannot
    // be read.
    bool openFile(const QString& binPath);
    // Opened from a data editor's tag: what UPDATE_DEF and the second ADD TO DEF write to.
    void setTag(const QString& tagName, const QString& definitionPath);
    // Shows the fields without running anything; the opener then calls load().
    void setFields(const explorer::ExplorerFields& fields);
    explorer::ExplorerFields fields() const;

    QString binPath() const { return m_binPath; }
    const explorer::ExplorerView& view() const { return m_view; }

    // The buttons, in their order on the window.
    void load();
    void cancel();
    void locate();
    void findRange();
    void dataByBinaryPoint();
    void findIn();
    void findMaf();
    void findSpark();
    void findFuel();
    void dumpToText();
    void addToChosenDefinition();
    void addToLinkedDefinition();
    void updateDefinition();
    void autoDefinition();

    bool autoDefRunning() const { return m_autoDefRunning; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    QPushButton* addButton(const char* caption, const char* name, const char* hint,
                           void (ExplorerWindow::*command)());
    void showView();
    void widenToFont();
    void cellClicked(int row, int col);
    void moveByWheel(int steps);
    // The address list holds the search's results.
    void listAddresses(const explorer::SearchResult& result);
    // The searches that list what they found and write it to "lap.txt".
    void showFound(const explorer::SearchResult& result);
    using FieldSearch = explorer::SearchResult (*)(explorer::ImageBytes, explorer::ExplorerFields&);
    void searchAndLoad(FieldSearch search);
    void showAddress(const std::string& address);
    void writeLap(const std::string& text);
    // Where the second ADD TO DEF and UPDATE_DEF write: the definition handed over with the
    // tag, else the one the link list pairs with the bin; empty when there is none.
    QString linkedDefinition() const;
    QString chooseBin(const QString& title);
    void failed(const QString& caption, const std::string& message);
    void setCommandsEnabled(bool enabled);

    AppContext& m_context;
    std::function<DefinitionEditorWindow*()> m_newDefinitionEditor;
    Bytes m_image;
    QString m_binPath;
    QString m_tagName;
    QString m_definitionPath;
    explorer::ExplorerView m_view;
    bool m_autoDefRunning = false;
    bool m_cancelRequested = false;

    QComboBox* m_address = nullptr;
    StepSpinBox* m_rows = nullptr;
    StepSpinBox* m_cols = nullptr;
    QComboBox* m_dataType = nullptr;
    QComboBox* m_dataType2 = nullptr;
    StepSpinBox* m_xbp = nullptr;
    StepSpinBox* m_ybp = nullptr;
    QLabel* m_bpLabel = nullptr;
    QLineEdit* m_multiplier = nullptr;
    QLineEdit* m_l1 = nullptr;
    QLineEdit* m_l2 = nullptr;
    QLineEdit* m_l3 = nullptr;
    QLineEdit* m_l4 = nullptr;
    QLineEdit* m_dr1 = nullptr;
    QLineEdit* m_dr2 = nullptr;
    QCheckBox* m_xscaling = nullptr;
    QCheckBox* m_yscaling = nullptr;
    QTableView* m_table = nullptr;
    TextGridModel* m_model = nullptr;
    QProgressBar* m_progress = nullptr;
    // Names the file the last search or dump wrote.
    QLabel* m_note = nullptr;
    QList<QPushButton*> m_commands;
    QPushButton* m_cancel = nullptr;
};

using TForm7 = ExplorerWindow;

} // namespace calvane
