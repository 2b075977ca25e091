#pragma once

#include "defs/DefFile.h"
#include "maf/MafBuild.h"
#include "maf/MafCorrection.h"
#include "maf/MafImage.h"
#include "maf/MafOffset.h"
#include "maf/MafTable.h"
#include "util/FileIO.h"

#include <QMainWindow>
#include <QPointer>

#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTimer;

namespace calvane {

struct AppContext;
class DataEditorWindow;
class EditorHost;
class GridView;
class MafPlotView;
class MafSampleBars;
class TextGridModel;

// "MAF Editor 1.1": a MAF transfer function as a grid of (volts, kg/hr) rows and as a plot.
// The table itself and every operation on it live in core (maf::MafTable); this window
// binds them to the controls. Opened from a data editor, it edits a copy of that editor's
// image and hands the table back to that editor alone.
class MafEditorWindow : public QMainWindow {
    Q_OBJECT
public:
    // The host shows the ".EEC" text window; without one (a window made at start-up) no
    // text window opens.
    MafEditorWindow(AppContext& context, EditorHost* host, QWidget* parent = nullptr);
    ~MafEditorWindow() override;

    // "Edit MAF Transfer Function": the editor's definition and a copy of its image, the
    // address box checked with the tag's ADDR, the table read there from the image.
    void editTableOf(DataEditorWindow* editor);

    // Tool bar, menu and popup commands.
    void newTable();
    void openFile();
    void save();
    void saveAs();
    void lean();
    void richen();
    void make30PointCurve();
    // "Display Formula…" on the status bar; with toFile also into "formula.txt".
    void showFormula(bool toFile);
    void makeSample();
    void startCalculator();
    void copyFormula();
    void copyRows();
    void pasteRows();
    void clearAll();
    void sortRows();
    // "Correct From Log...": a log chosen, the correction its closed-loop trims ask for is
    // shown (the new curve on the plot, the samples per row under it) until Apply or another
    // change of the table.
    void correctFromLog();
    // "Apply Correction": the shown correction becomes one edit of the table, undone by Undo.
    void applyCorrection();
    // Edit > Undo: the table as it was before the last applied correction.
    void undo();
    // The 500 ms timer: a modified table is sorted and drawn again; the adjust controls
    // follow the row count.
    void Timer1Timer();

    const maf::MafTable& table() const { return m_table; }
    const Bytes& imageCopy() const { return m_image; }
    GridView* gridView() const { return m_view; }
    MafPlotView* plot() const { return m_plot; }
    MafSampleBars* sampleBars() const { return m_bars; }
    bool correctionShown() const { return m_correction.has_value(); }
    QMenu* gridPopup() const { return m_popup; }
    QString statusText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildGrid();
    void buildToolBar();
    void buildMenus();
    void buildPopup();
    QWidget* buildAssistant();
    QWidget* buildAdjust();
    QWidget* buildAddress();
    QAction* makeAction(const QString& text, const char* objectName, const QString& hint,
                        void (MafEditorWindow::*command)());

    // After any change of the rows: the grid and the plot show the table again.
    void tableChanged();
    void refreshPlot();
    // Correction from a log (MafEditorCorrection.cpp).
    void showCorrection(maf::MafCorrection correction);
    void dropCorrection();
    void updateUndoActions();
    void setStatus(const QString& text);
    void tell(const QString& caption, const QString& text);
    void adjust(double sign);
    maf::AssistantSettings assistantSettings() const;
    void showAssistantSettings(const maf::AssistantSettings& settings);
    // Commits an open cell editor; false when its text was refused.
    bool commitEdits();

    // Saving (MafEditorFiles.cpp).
    // True when the flow never falls as the volts rise, or the user chose to save such a
    // curve all the same.
    bool acceptCurveShape();
    enum class Writing { Maf, Eec };
    void writeFile(const QString& path, Writing what);
    // The rows into the image copy at the table's offset for `offsetPath`, handed to the
    // data editor the window was opened from; every refusal is told.
    void handBack(const QString& offsetPath, maf::MafScales scales, maf::TopRowRule rule);
    // Where the table lies for a path: the address box when checked, else the signature
    // words, read from the image copy for the data editor's own bin and from the file for
    // any other. None after telling why.
    std::optional<std::size_t> tableOffsetFor(const QString& path);
    // The data editor to write to, or null after telling why there is none.
    DataEditorWindow* targetEditor();
    maf::AddressBox addressBox() const;
    void showAddressBox(const maf::AddressBox& box);

    AppContext& m_context;
    EditorHost* m_host = nullptr;
    maf::MafTable m_table;
    DefFile m_definition;
    Bytes m_image;
    // The editor the table goes back to; Qt clears it when that editor closes.
    QPointer<DataEditorWindow> m_source;
    bool m_openedFromEditor = false;
    QString m_sourcePath;

    GridView* m_view = nullptr;
    TextGridModel* m_model = nullptr;
    MafPlotView* m_plot = nullptr;
    QLabel* m_status = nullptr;
    QMenu* m_popup = nullptr;
    QTimer* m_timer = nullptr;
    MafSampleBars* m_bars = nullptr;
    QAction* m_applyAction = nullptr;
    QAction* m_undoAction = nullptr;
    std::optional<maf::MafCorrection> m_correction;
    // The table before each applied correction, the last one last.
    std::vector<maf::MafTable> m_undo;

    QCheckBox* m_assistant = nullptr;
    QLineEdit* m_maxIterations = nullptr;
    QLineEdit* m_voltageGoal = nullptr;
    QLineEdit* m_amount = nullptr;
    QLabel* m_assistantStatus = nullptr;
    QComboBox* m_range = nullptr;
    QLineEdit* m_percent = nullptr;
    QLabel* m_percentLabel = nullptr;
    QCheckBox* m_userAddress = nullptr;
    QLineEdit* m_address = nullptr;
    // Enabled from 3 rows on.
    QList<QWidget*> m_adjustWidgets;
    QList<QAction*> m_adjustActions;
};

using TForm1 = MafEditorWindow;

} // namespace calvane
