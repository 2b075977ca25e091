/*
 * Drives the hex editor window through Qt Test on small generated files: the grid model shows 16
 * bytes a row under a header row and beside an offset column; a linked definition colours and
 * names tag bytes and fills the tag list; the search dialog and the F3 key work on results kept in
 * one HexEditorShared; and typed or pasted cells stay text until a save writes them. Each test
 * gets a fresh TestApp whose fake dialogs answer file prompts and record messages, a
 * RecordingHexHost in place of the main window, and windows built on both. cleanup tears these
 * down in reverse, windows first, because each window holds references to the host and the shared
 * state.
 */
#include "defeditor/DefinitionEditorWindow.h"
#include "gui/AppContext.h"
#include "hexeditor/HexEditorHost.h"
#include "hexeditor/HexEditorShared.h"
#include "hexeditor/HexEditorWindow.h"
#include "hexeditor/HexGridModel.h"
#include "hexeditor/HexSearchDialog.h"
#include "hexeditor/ResultsTreeDialog.h"
#include "support/FakeServices.h"
#include "support/TestApp.h"
#include "support/TypeIntoCell.h"
#include "widgets/GridView.h"

#include "defs/DefFile.h"
#include "defs/LinkList.h"
#include "hexedit/HexTags.h"
#include "settings/MemorySettingsStore.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <memory>
#include <vector>

using namespace calvane;

// Lets HexSearchMode serve as a QFETCH column in the search data tables.
Q_DECLARE_METATYPE(calvane::HexSearchMode)

namespace {

// Byte i holds i + 0x10, so every cell tells its offset.
QByteArray counting(int size) {
    // Each byte is (i + 0x10) & 0xFF: offset 0 shows "10", offset 0xEF shows "FF" and offset 0xF0
    // wraps to "00".
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i + 0x10) & 0xFF);
    return bytes;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A failed QVERIFY here returns from writeFile only, but QtTest has already marked the test as
    // failed.
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // An unreadable or missing file gives an empty array, so it cannot equal any non-empty
    // expected content.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The five definition cells a test sets, written as the definition's own text, with addresses in
// hex.
struct TagRow {
    const char* name;
    const char* addr;
    const char* size;
    const char* rows;
    const char* cols;
};

DefFile makeDefinition(const std::vector<TagRow>& tags) {
    DefFile def;
    // Row 0 stays empty and tags fill rows 1 onward, one per TagRow; each one gets type Scalar.
    def.cells().resize(static_cast<int>(tags.size()) + 1, kDefColumnCount);
    int row = 1;
    for (const TagRow& tag : tags) {
        def.cells().setCell(row, colNAME, tag.name);
        def.cells().setCell(row, colADDR, tag.addr);
        def.cells().setCell(row, colSIZE, tag.size);
        def.cells().setCell(row, colROWS, tag.rows);
        def.cells().setCell(row, colCOLS, tag.cols);
        def.cells().setCell(row, colTYPE, "Scalar");
        ++row;
    }
    return def;
}

// A host that records what the window asks of the main window.
class RecordingHexHost : public HexEditorHost {
public:
    explicit RecordingHexHost(AppContext& context) : m_context(context) {}
    // Editors close themselves with WA_DeleteOnClose, and the QPointer of a closed one is null, so
    // deleting it does nothing; only those still open are deleted.
    ~RecordingHexHost() override {
        for (const QPointer<DefinitionEditorWindow>& editor : editors)
            delete editor.data();
    }

    QStringList opened;
    QList<QPointer<DefinitionEditorWindow>> editors;

    // Records the path instead of opening a data editor, so a test can check what was asked.
    void openDirect(const QString& binPath) override { opened << binPath; }
    // A real editor is built, shown and tracked, and returned to the window that asked, which
    // fills it with the copied tag.
    DefinitionEditorWindow* openDefinitionEditor() override {
        auto* editor = new DefinitionEditorWindow(m_context);
        editor->setAttribute(Qt::WA_DeleteOnClose);
        editor->show();
        editors << editor;
        return editor;
    }

private:
    AppContext& m_context;
};

} // namespace

// Types a cell's text into its open editor and presses Return, as a person edits a byte.
void typeCell(HexEditorWindow* window, int row, int col, const QString& typed) {
    // The window must be active so the keys typed by typeIntoCell reach the cell editor.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QWidget* editor = calvane::test::typeIntoCell(window->gridView(), row, col, typed);
    QVERIFY(editor);
    // An empty text is typed as Backspace, clearing whatever the editor opened with.
    if (typed.isEmpty())
        QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClick(editor, Qt::Key_Return);
    // The item delegate commits a Return after the event returns.
    QTRY_VERIFY(!window->gridView()->openEditor());
}

class HexEditorTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::TestApp> m_app;
    std::unique_ptr<HexEditorShared> m_shared;
    std::unique_ptr<RecordingHexHost> m_host;
    // Windows are owned here so a test can open several; the raw pointers handed out stay valid
    // until cleanup.
    std::vector<std::unique_ptr<HexEditorWindow>> m_windows;

    QString home(const QString& name) const { return m_app->dir.filePath(name); }

    HexEditorWindow* newWindow() {
        // Every window gets the same host and HexEditorShared, which is how search results and the
        // copy buffer are shared between windows.
        m_windows.push_back(std::make_unique<HexEditorWindow>(m_app->context, *m_host, *m_shared));
        HexEditorWindow* window = m_windows.back().get();
        window->resize(760, 520);
        window->show();
        return window;
    }
    HexEditorWindow* open(const QString& path) {
        HexEditorWindow* window = newWindow();
        window->openFile(path);
        return window;
    }
    void link(const QString& bin, const QString& def) {
        DefLinkList links;
        // Loads the link list named in the settings, adds a (bin, def) row and saves it; without
        // that row the window shows no tags.
        QVERIFY(links.LoadLinkList(m_app->context.settings.definitionFileName()).ok());
        links.addLinkRow(bin.toStdString(), def.toStdString());
        QVERIFY(links.SaveLinkList().ok());
    }
    void writeLinkedDefinition(const QString& bin, const QString& def,
                               const std::vector<TagRow>& tags) {
        QVERIFY(SaveDefFile(makeDefinition(tags), def.toStdString()).ok());
        link(bin, def);
    }
    static QString text(HexEditorWindow* window, int row, int col) {
        // Uses model rows and columns as they are: row 0 is the header of digits and column 0
        // holds offsets.
        return window->model()->data(window->model()->index(row, col), Qt::DisplayRole).toString();
    }
    static QVariant role(HexEditorWindow* window, int offset, int role) {
        // Maps a byte offset to its cell: row offset / 16 + 1 and column offset % 16 + 1, skipping
        // the header row and offset column. Offset 0x25 is row 3, column 6.
        return window->model()->data(window->model()->index(offset / 16 + 1, offset % 16 + 1),
                                     role);
    }
    static void select(HexEditorWindow* window, int top, int left, int bottom, int right) {
        QTableView* view = window->gridView();
        // The current index is set before the selection so the key shortcuts act on the selected
        // block.
        view->setCurrentIndex(view->model()->index(top, left));
        view->selectionModel()->select(
            QItemSelection(view->model()->index(top, left), view->model()->index(bottom, right)),
            QItemSelectionModel::ClearAndSelect);
    }
    static void clickListItem(QListWidget* list, int item) {
        // Clicks the centre of the item's rectangle in the viewport, as a mouse would.
        const QRect rect = list->visualItemRect(list->item(item));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // On its indicator: a click on the empty part of a wide radio button does nothing.
    static void clickRadio(QRadioButton* radio) {
        // Six pixels in from the left, vertically centred.
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
    }
    QStringList messages() const {
        // Joins caption and text so a failure prints what the user was told.
        QStringList out;
        for (const auto& call : m_app->dialogs.callsOf("message"))
            out << call.caption + ": " + call.text;
        return out;
    }
    void noUnexpectedDialogs() {
        // Fails with the list of dialog calls the fakes had no answer for.
        QVERIFY2(m_app->dialogs.unexpected.isEmpty(),
                 qPrintable(m_app->dialogs.unexpected.join(", ")));
    }

private slots:
    void init() {
        m_app = std::make_unique<test::TestApp>();
        QVERIFY(m_app->dir.isValid());
        // HexEditorShared has no parent here; the test owns it.
        m_shared = std::make_unique<HexEditorShared>(nullptr);
        m_host = std::make_unique<RecordingHexHost>(m_app->context);
    }
    void cleanup() {
        // Windows go first because they hold references to the host and the shared state.
        m_windows.clear();
        m_host.reset();
        m_shared.reset();
        m_app.reset();
    }

    // ---- the grid --------------------------------------------------------------------------

    void opensTheFileSixteenBytesARow_data() {
        // For each size: the model's row count including the header row, and the offset label of
        // the last row.
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("lastOffset");
        // Ten bytes fill part of one data row, so there are two model rows and the last offset is
        // 0000.
        QTest::newRow("ten bytes") << 10 << 2 << "0000";
        QTest::newRow("one full row") << 16 << 2 << "0000";
        // The seventeenth byte opens a second data row, at offset 0010.
        QTest::newRow("seventeen bytes") << 17 << 3 << "0010";
        QTest::newRow("64 KB") << 0x10000 << 4097 << "FFF0";
        // 0x80000 bytes make 32768 data rows plus the header, and the last offset grows to five
        // digits.
        QTest::newRow("512 KB") << 0x80000 << 32769 << "7FFF0";
    }
    void opensTheFileSixteenBytesARow() {
        QFETCH(int, size);
        QFETCH(int, rows);
        QFETCH(QString, lastOffset);
        const QString path = home("bins/car.bin");
        writeFile(path, counting(size));
        HexEditorWindow* window = newWindow();
        QVERIFY(window->openFile(path));
        noUnexpectedDialogs();
        QCOMPARE(window->windowTitle(), path);
        HexGridModel* model = window->model();
        QCOMPARE(model->rowCount(), rows);
        // Column 0 for offsets plus one column per byte of a row.
        QCOMPARE(model->columnCount(), 17);
        const char* digits = "0123456789ABCDEF";
        for (int col = 1; col <= 16; ++col) {
            // Row 0 repeats the column header digits as cells.
            QCOMPARE(text(window, 0, col), QString(QChar(digits[col - 1])));
            QCOMPARE(model->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString(),
                     QString(QChar(digits[col - 1])));
        }
        QCOMPARE(text(window, 1, 0), QStringLiteral("0000"));
        // The offset column and the vertical header give the same label.
        QCOMPARE(text(window, rows - 1, 0), lastOffset);
        QCOMPARE(model->headerData(rows - 1, Qt::Vertical, Qt::DisplayRole).toString(), lastOffset);
        QCOMPARE(text(window, 1, 1), QStringLiteral("10"));
        // The last byte, then empty cells to the end of its row.
        const int last = size - 1;
        // For 17 bytes the last is offset 16, row 2, column 1, holding 0x20.
        QCOMPARE(text(window, last / 16 + 1, last % 16 + 1),
                 QString::asprintf("%02X", (last + 0x10) & 0xFF));
        // Cells past the last byte on its row are empty: for ten bytes, columns 11 to 16.
        for (int col = last % 16 + 2; col <= 16; ++col)
            QCOMPARE(text(window, rows - 1, col), QString());
        // Only byte cells take typing; the header and offsets are fixed.
        QVERIFY(model->flags(model->index(1, 1)) & Qt::ItemIsEditable);
        QVERIFY(!(model->flags(model->index(0, 1)) & Qt::ItemIsEditable));
        QVERIFY(!(model->flags(model->index(1, 0)) & Qt::ItemIsEditable));
        // For a binary file the grid is shown and the text view hidden.
        QVERIFY(window->gridView()->isVisible());
        QVERIFY(!window->textView()->isVisible());
        // No link row: no tag list, no colours, no tag names.
        QVERIFY(!window->tagList()->isVisible());
        // Without a link row the cells have no background and their tooltip names no tag.
        QVERIFY(!role(window, 0, Qt::BackgroundRole).isValid());
        QVERIFY(!role(window, 0, Qt::ToolTipRole).toString().contains(QStringLiteral("Tag:")));
    }

    void aMissingFileOpensAnEmptyWindow() {
        const QString path = home("bins/gone.bin");
        HexEditorWindow* window = newWindow();
        // openFile fails yet the title takes the path; the grid is hidden, both saves fail without
        // any dialog, and no file is created.
        QVERIFY(!window->openFile(path));
        QCOMPARE(window->windowTitle(), path);
        QVERIFY(!window->gridView()->isVisible());
        QVERIFY(!window->tagList()->isVisible());
        QVERIFY(!window->saveFile());
        QVERIFY(!window->saveFileAs());
        QVERIFY(m_app->dialogs.calls.isEmpty());
        QVERIFY(!QFile::exists(path));
    }

    void linkedTagsAreListedColouredAndNamed() {
        const QString bin = home("bins/car.bin");
        writeFile(bin, counting(64));
        // gamma overlaps alpha's second byte; the later tag is the one shown there.
        writeLinkedDefinition(bin.toUpper(), home("car.def"),
                              {{"alpha", "0004", "2", "1", "1"},
                               {"beta", "0010", "1", "2", "4"},
                               {"gamma", "0005", "1", "1", "1"}});
        // The link row was written with the path in upper case and the tags still show, so the
        // match between bin and link ignores case.
        HexEditorWindow* window = open(bin);
        noUnexpectedDialogs();
        QVERIFY(window->tagList()->isVisible());
        QStringList names;
        for (int i = 0; i < window->tagList()->count(); ++i)
            names << window->tagList()->item(i)->text();
        QCOMPARE(names, (QStringList{"alpha", "beta", "gamma"}));

        // Tags that follow one another by start get the palette's colours in turn.
        const QColor blue(Qt::blue);
        // Palette colours go by order of start: alpha at 4 takes [0], gamma at 5 takes [1] and
        // covers alpha's second byte, beta at 0x10 takes [2] across its 2 × 4 one-byte cells, 0x10
        // to 0x17. Tagged cells have blue text.
        const struct {
            int offset;
            QRgb fill;
        } tagged[] = {{4, kHexTagPalette[0]},
                      {5, kHexTagPalette[1]},
                      {0x10, kHexTagPalette[2]},
                      {0x17, kHexTagPalette[2]}};
        for (const auto& cell : tagged) {
            QCOMPARE(role(window, cell.offset, Qt::BackgroundRole).value<QColor>(),
                     QColor::fromRgb(cell.fill));
            QCOMPARE(role(window, cell.offset, Qt::ForegroundRole).value<QColor>(), blue);
        }
        // The cells just outside each tag, and the last byte, have neither fill nor text colour.
        for (int untagged : {0, 3, 6, 0x0F, 0x18, 63}) {
            QVERIFY2(!role(window, untagged, Qt::BackgroundRole).isValid(),
                     qPrintable(QString::number(untagged)));
            QVERIFY(!role(window, untagged, Qt::ForegroundRole).isValid());
        }
    }

    void tooltipTellsAddressByteWordAndTag_data() {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("tooltip");
        // Address in four hex digits, byte in five decimal, word in six decimal, read
        // little-endian from this byte and the next: 0x15 << 8 | 0x14 = 5396.
        QTest::newRow("first byte of a tag") << 4 << "Addr:0004 Byte: 00020 Word: 005396 Tag:alpha";
        QTest::newRow("two tags: the later") << 5 << "Addr:0005 Byte: 00021 Word: 005653 Tag:gamma";
        // Offset 15 ends a row, yet its word still takes offset 16: 0x201F = 8223.
        QTest::newRow("row end: next row's first byte")
            << 15 << "Addr:000F Byte: 00031 Word: 008223";
        // The last byte has no next byte, so its word is the byte alone, 0x4F = 79.
        QTest::newRow("last byte: the byte alone") << 63 << "Addr:003F Byte: 00079 Word: 000079";
    }
    void tooltipTellsAddressByteWordAndTag() {
        QFETCH(int, offset);
        QFETCH(QString, tooltip);
        const QString bin = home("bins/car.bin");
        writeFile(bin, counting(64));
        writeLinkedDefinition(bin, home("car.def"),
                              {{"alpha", "0004", "2", "1", "1"}, {"gamma", "0005", "1", "1", "1"}});
        HexEditorWindow* window = open(bin);
        QCOMPARE(role(window, offset, Qt::ToolTipRole).toString(), tooltip);
        // The fixed cells have none.
        QVERIFY(!window->model()->data(window->model()->index(1, 0), Qt::ToolTipRole).isValid());
    }

    // A tag brings row start / 16 + 1 to the top: 0x805 gives row 129, 0x1234 gives row 292.
    void tagListClickAndArrowsBringTheTagToTheTop() {
        const QString bin = home("bins/car.bin");
        writeFile(bin, counting(0x2000));
        writeLinkedDefinition(bin, home("car.def"),
                              {{"low", "0010", "1", "1", "1"},
                               {"mid", "0805", "2", "1", "1"},
                               {"late", "1234", "2", "4", "4"}});
        HexEditorWindow* window = open(bin);
        QListWidget* list = window->tagList();
        QCOMPARE(window->topRow(), 1);
        clickListItem(list, 1);
        // A click on the item moves the grid so the tag's row is first in view.
        QCOMPARE(window->topRow(), 0x800 / 16 + 1);
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentRow(), 2);
        // The arrow keys move the list's current row, which scrolls the same way as a click.
        QCOMPARE(window->topRow(), 0x1230 / 16 + 1);
        QTest::keyClick(list, Qt::Key_Up);
        QCOMPARE(window->topRow(), 0x800 / 16 + 1);
        // A start up to 16 shows row 1.
        clickListItem(list, 0);
        QCOMPARE(window->topRow(), 1);
        // Clicking the item already selected scrolls again.
        window->scrollToRow(300);
        // Scrolling away first shows that a click on the already current item still scrolls back.
        clickListItem(list, 0);
        QCOMPARE(window->topRow(), 1);
    }

    // ---- search ----------------------------------------------------------------------------

    void searchFromTheDialogListsEachRowOnce_data() {
        // Search text, mode, the result rows expected in order, and the offset of the first
        // highlighted cell, -1 when nothing matches.
        QTest::addColumn<QString>("find");
        QTest::addColumn<HexSearchMode>("mode");
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<int>("firstCell"); // offset of the first highlighted cell, or -1
        // 0x25 is row 3; 0x42 and 0x4F both start on row 5, which is listed once although the
        // second pair runs into row 6.
        QTest::newRow("byte pair, also split over two rows")
            << "FFAA" << HexSearchMode::Byte << QList<int>{3, 5} << 0x25;
        QTest::newRow("word 1234 is bytes 34 12")
            << "1234" << HexSearchMode::Word << QList<int>{17, 33} << 0x100;
        QTest::newRow("bytes 34 12")
            << "3412" << HexSearchMode::Byte << QList<int>{17, 33} << 0x100;
        QTest::newRow("two words") << "1234ABCD" << HexSearchMode::Word << QList<int>{33} << 0x200;
        QTest::newRow("lower case finds nothing")
            << "ffaa" << HexSearchMode::Byte << QList<int>{} << -1;
    }
    void searchFromTheDialogListsEachRowOnce() {
        QFETCH(QString, find);
        QFETCH(HexSearchMode, mode);
        QFETCH(QList<int>, rows);
        QFETCH(int, firstCell);
        // Zeros everywhere else, so only the bytes put below can match.
        QByteArray bytes(0x800, '\0');
        const auto put = [&bytes](int offset, std::initializer_list<int> values) {
            for (int v : values)
                bytes[offset++] = char(v);
        };
        put(0x25, {0xFF, 0xAA});              // row 3
        put(0x42, {0xFF, 0xAA});              // row 5, listed once with the next
        put(0x4F, {0xFF, 0xAA});              // row 5's last cell and row 6's first
        put(0x100, {0x34, 0x12});             // row 17
        put(0x200, {0x34, 0x12, 0xCD, 0xAB}); // row 33
        const QString bin = home("bins/car.bin");
        writeFile(bin, bytes);
        HexEditorWindow* window = open(bin);

        // The dialog opened from the grid's popup is the one kept in HexEditorShared.
        window->gridPopup()->findChild<QAction*>(QStringLiteral("search"))->trigger();
        HexSearchDialog* dialog = m_shared->searchDialog();
        QVERIFY(dialog->isVisible());
        QTest::keyClicks(dialog->findEdit(), find);
        // Byte is the dialog's starting mode, so only Word needs a click.
        if (mode == HexSearchMode::Word)
            clickRadio(dialog->wordChoice());
        QCOMPARE(dialog->mode(), mode);
        QTest::mouseClick(dialog->searchButton(), Qt::LeftButton);

        // SEARCH hides the dialog, stores the result rows and scrolls the window to the first one;
        // with no result the top row stays 1.
        QVERIFY(!dialog->isVisible());
        QCOMPARE(QList<int>(m_shared->results().rows().begin(), m_shared->results().rows().end()),
                 rows);
        QCOMPARE(window->topRow(), rows.isEmpty() ? 1 : rows.first());
        if (firstCell >= 0) {
            QCOMPARE(role(window, firstCell, Qt::BackgroundRole).value<QColor>(),
                     HexGridModel::kHighlightFill);
            // Only the cell where a match starts is highlighted; the next cell is plain.
            QVERIFY(!role(window, firstCell + 1, Qt::BackgroundRole).isValid());
        } else {
            QVERIFY(!role(window, 0x25, Qt::BackgroundRole).isValid());
        }
    }

    void highlightFollowsTheFindBoxAndTagsPaintOverIt() {
        QByteArray bytes(0x100, '\0');
        bytes[0x25] = char(0xFF);
        bytes[0x26] = char(0xAA);
        bytes[0x4F] = char(0xFF);
        bytes[0x50] = char(0xAA);
        bytes[0x80] = char(0xFF);
        bytes[0x81] = char(0xAA);
        const QString bin = home("bins/car.bin");
        writeFile(bin, bytes);
        writeLinkedDefinition(bin, home("car.def"), {{"covering", "0080", "1", "1", "1"}});
        HexEditorWindow* window = open(bin);
        HexSearchDialog* dialog = m_shared->searchDialog();
        const QColor yellow(Qt::yellow);

        // Typing alone updates the highlight, with no SEARCH press.
        QTest::keyClicks(dialog->findEdit(), QStringLiteral("FFAA"));
        QCOMPARE(role(window, 0x25, Qt::BackgroundRole).value<QColor>(), yellow);
        QCOMPARE(role(window, 0x25, Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
        QVERIFY(!role(window, 0x26, Qt::BackgroundRole).isValid());
        QCOMPARE(role(window, 0x4F, Qt::BackgroundRole).value<QColor>(), yellow);
        // The match at 0x80 lies under a tag, so the tag's palette colour shows there instead of
        // yellow.
        QCOMPARE(role(window, 0x80, Qt::BackgroundRole).value<QColor>(),
                 QColor::fromRgb(kHexTagPalette[0]));

        // Word mode compares with the bytes swapped.
        clickRadio(dialog->wordChoice());
        QCOMPARE(dialog->mode(), HexSearchMode::Word);
        QVERIFY(!role(window, 0x25, Qt::BackgroundRole).isValid());
        // In Word mode AAFF compares with the bytes swapped, so it matches FF AA at 0x25.
        dialog->setFindText(QStringLiteral("AAFF"));
        QCOMPARE(role(window, 0x25, Qt::BackgroundRole).value<QColor>(), yellow);

        // A typed cell is compared as typed.
        typeCell(window, 3, 7, QStringLiteral("00"));
        // Row 3, column 7 is offset 0x26, the AA of that match; with 00 typed there the pair no
        // longer matches.
        QVERIFY(!role(window, 0x25, Qt::BackgroundRole).isValid());
    }

    void thirdFunctionKeyStepsThroughTheRowsAndWraps() {
        QByteArray bytes(0x1000, '\0');
        // (row - 1) × 16 + 7 puts C3 on grid rows 20, 80 and 150.
        for (int row : {20, 80, 150})
            bytes[(row - 1) * 16 + 7] = char(0xC3);
        const QString bin = home("bins/car.bin");
        writeFile(bin, bytes);
        HexEditorWindow* window = open(bin);
        HexSearchDialog* dialog = m_shared->searchDialog();
        dialog->setFindText(QStringLiteral("C3"));
        window->showSearchDialog();
        // The search scrolls to the first result; each F3 then goes to the next one and wraps from
        // 150 back to 20.
        dialog->search();
        QCOMPARE(window->topRow(), 20);
        QList<int> tops;
        for (int press = 0; press < 4; ++press) {
            QTest::keyClick(window->gridView(), Qt::Key_F3);
            tops << window->topRow();
        }
        QCOMPARE(tops, (QList<int>{80, 150, 20, 80}));

        // The results are shared: another window steps on from where the last one was.
        HexEditorWindow* other = open(bin);
        // A second window continues from the shared position, after 80, to 150, and the first
        // window does not move.
        QTest::keyClick(other->gridView(), Qt::Key_F3);
        QCOMPARE(other->topRow(), 150);
        QCOMPARE(window->topRow(), 80);

        // A search that finds nothing leaves F3 without effect.
        dialog->setFindText(QStringLiteral("EE"));
        dialog->search();
        // With no results F3 leaves the view where it was.
        other->scrollToRow(40);
        QTest::keyClick(other->gridView(), Qt::Key_F3);
        QCOMPARE(other->topRow(), 40);
    }

    // ---- editing and saving ----------------------------------------------------------------

    void typedCellIsKeptAsTextUntilSaveAs() {
        const QString bin = home("bins/car.bin");
        const QByteArray original = counting(10);
        writeFile(bin, original);
        HexEditorWindow* window = open(bin);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTableView* view = window->gridView();
        view->setFocus();
        // Index (1, 3) is offset 2; pressing 5 there opens an editor starting with that digit, and
        // A follows it, giving 5A.
        view->setCurrentIndex(view->model()->index(1, 3));
        QTest::keyClick(view, Qt::Key_5);
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(editor && editor != view);
        QTest::keyClicks(editor, QStringLiteral("A"));
        QTest::keyClick(editor, Qt::Key_Return);
        // The item delegate commits a Return after the event returns.
        QTRY_COMPARE(text(window, 1, 3), QStringLiteral("5A"));
        // The edit is held as cell text; the file on disk is unchanged.
        QCOMPARE(readFile(bin), original);

        // The fake save dialog answers copy.bin; its filter and the suggested name are checked
        // below.
        m_app->dialogs.saveFileAnswers = {home("copy.bin")};
        QVERIFY(window->saveFileAs());
        noUnexpectedDialogs();
        const auto asked = m_app->dialogs.callsOf("save");
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].text, QStringLiteral("Binary Files|*.BIN"));
        QCOMPARE(asked[0].fileName, QStringLiteral("car.bin"));
        QVERIFY(m_app->dialogs.callsOf("message").isEmpty());
        QByteArray expected = original;
        // Only offset 2 differs in the copy, and the original stays as it was.
        expected[2] = char(0x5A);
        QCOMPARE(readFile(home("copy.bin")), expected);
        QCOMPARE(readFile(bin), original);
        QCOMPARE(window->windowTitle(), home("copy.bin"));

        // Save now writes to the new name; past the end of the file nothing is written.
        typeCell(window, 1, 1, QStringLiteral("C0"));
        // Column 12 of row 1 is offset 11, past the ten bytes of the file, so that edit writes
        // nothing and the file keeps its size.
        typeCell(window, 1, 12, QStringLiteral("77"));
        QVERIFY(window->saveFile());
        expected[0] = char(0xC0);
        QCOMPARE(readFile(home("copy.bin")), expected);
        QCOMPARE(readFile(bin), original);
    }

    void saveAsAddsTheDefaultExtensionWhenNoneIsTyped_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        // The default extension .EEC is added only when the name has none.
        QTest::newRow("no extension") << "tune"
                                      << "tune.EEC";
        // A dot in a folder name does not count as the file's extension.
        QTest::newRow("folder with a dot") << "out.d/tune"
                                           << "out.d/tune.EEC";
        QTest::newRow("own extension") << "tune.bin"
                                       << "tune.bin";
        QTest::newRow("other extension") << "tune.dat"
                                         << "tune.dat";
    }
    void saveAsAddsTheDefaultExtensionWhenNoneIsTyped() {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        // The folder with a dot must exist for that case to be saved into.
        QVERIFY(QDir(m_app->dir.path()).mkpath(QStringLiteral("out.d")));
        const QString bin = home("bins/car.bin");
        writeFile(bin, counting(20));
        HexEditorWindow* window = open(bin);
        m_app->dialogs.saveFileAnswers = {home(typed)};
        window->gridPopup()->findChild<QAction*>(QStringLiteral("save_as"))->trigger();
        noUnexpectedDialogs();
        QCOMPARE(readFile(home(written)), counting(20));
        QCOMPARE(window->windowTitle(), home(written));
        // When an extension was added, no file is written under the typed name as well.
        if (typed != written)
            QVERIFY(!QFile::exists(home(typed)));
    }

    void oddCellsAreWrittenAndReported_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("written");
        QTest::addColumn<QString>("notice");
        // Text that is not hex is written as 00 and reported with the offset, the text typed and
        // the value written.
        QTest::newRow("not hex") << "ZZ" << 0x00 << "0003 \"ZZ\" -> 00";
        // A leading hex digit is kept, so 7Q is written as 07.
        QTest::newRow("leading hex digit") << "7Q" << 0x07 << "0003 \"7Q\" -> 07";
        QTest::newRow("empty") << "" << 0x00 << "0003 \"\" -> 00";
        // A value wider than a byte keeps its low 8 bits, and the notice gets its own heading.
        QTest::newRow("wider than a byte") << "1FF" << 0xFF << "low 8 bits:\n0003 \"1FF\" -> FF";
    }
    void oddCellsAreWrittenAndReported() {
        QFETCH(QString, typed);
        QFETCH(int, written);
        QFETCH(QString, notice);
        const QString bin = home("bins/car.bin");
        writeFile(bin, counting(10));
        HexEditorWindow* window = open(bin);
        // Row 1, column 4 is offset 3, the 0003 in the notice.
        typeCell(window, 1, 4, typed);
        QVERIFY(window->saveFile());
        const QByteArray bytes = readFile(bin);
        QCOMPARE(bytes.size(), 10);
        QCOMPARE(static_cast<unsigned char>(bytes[3]), static_cast<unsigned char>(written));
        const auto told = m_app->dialogs.callsOf("message");
        QCOMPARE(told.size(), 1);
        // The notice is captioned with the file's path, and the file keeps its ten bytes.
        QCOMPARE(told[0].caption, bin);
        QVERIFY2(told[0].text.contains(notice), qPrintable(told[0].text));
    }

    void nothingIsWrittenWhenTheFileIsGone() {
        const QString bin = home("bins/car.bin");
        writeFile(bin, counting(10));
        HexEditorWindow* window = open(bin);
        // The file is removed after it was opened: both Save and Save As then fail and report.
        QVERIFY(QFile::remove(bin));
        QVERIFY(!window->saveFile());
        m_app->dialogs.saveFileAnswers = {home("copy.bin")};
        QVERIFY(!window->saveFileAs());
        QVERIFY(!QFile::exists(bin));
        QVERIFY(!QFile::exists(home("copy.bin")));
        const auto told = m_app->dialogs.callsOf("message");
        // One message for each save, the first captioned File not saved; the title does not
        // change.
        QCOMPARE(told.size(), 2);
        QCOMPARE(told[0].caption, QStringLiteral("File not saved"));
        QCOMPARE(window->windowTitle(), bin);
    }

    void copyAndPasteUseTheBufferSharedByAllWindows() {
        const QString first = home("bins/first.bin");
        const QString second = home("bins/second.bin");
        writeFile(first, counting(64));
        writeFile(second, QByteArray(64, '\0'));
        HexEditorWindow* from = open(first);
        HexEditorWindow* to = open(second);
        // The copy goes to the buffer in HexEditorShared, not to the clipboard service, which
        // still reads untouched at the end.
        m_app->clipboard.content = QStringLiteral("untouched");

        // Rows 1..2, columns 2..3: 11 12 / 21 22.
        select(from, 1, 2, 2, 3);
        // Rows 1 to 2, columns 2 to 3 are offsets 1, 2, 17 and 18, which counting fills with 11,
        // 12, 21 and 22.
        QTest::keyClick(from->gridView(), Qt::Key_C, Qt::ControlModifier);
        const std::vector<std::string> copied = {"11", "12", "21", "22"};
        QCOMPARE(m_shared->copyBuffer().texts(), copied);

        // One cell receives one text.
        select(to, 1, 1, 1, 1);
        // A single selected cell takes only the first text; the next cell keeps 00.
        QTest::keyClick(to->gridView(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(text(to, 1, 1), QStringLiteral("11"));
        QCOMPARE(text(to, 1, 2), QStringLiteral("00"));
        // A longer selection is filled in order until the texts run out.
        select(to, 3, 1, 3, 6);
        // The popup's paste fills the six cells of row 3 in order with the four texts, leaving the
        // last two as they were.
        to->gridPopup()->findChild<QAction*>(QStringLiteral("paste_cells"))->trigger();
        QStringList row3;
        for (int col = 1; col <= 6; ++col)
            row3 << text(to, 3, col);
        QCOMPARE(row3, (QStringList{"11", "12", "21", "22", "00", "00"}));
        QCOMPARE(m_app->clipboard.content, QStringLiteral("untouched"));
        // Pasted texts are edits like typed ones: Save writes them.
        QVERIFY(to->saveFile());
        const QByteArray saved = readFile(second);
        // Row 3 starts at offset 0x20, and Save writes the pasted texts as bytes.
        QCOMPARE(saved.mid(0x20, 6), QByteArray::fromHex("111221220000"));
        QCOMPARE(static_cast<unsigned char>(saved[0]), 0x11);
    }

    void openInDataEditorAsksTheHost() {
        const QString bin = home("bins/car.bin");
        writeFile(bin, counting(32));
        HexEditorWindow* window = open(bin);
        QStringList popup;
        for (QAction* action : window->gridPopup()->actions())
            popup << action->text();
        // The popup's actions in order; the empty entry is its separator.
        QCOMPARE(popup, (QStringList{"Copy", "Paste", "Save As", "Search", "Open in Data Editor",
                                     "Open in Binary Explorer", "", "Compare With...",
                                     "Next Difference\tF7", "Previous Difference\tShift+F7",
                                     "Stop Compare"}));
        // The window only asks the host; RecordingHexHost records the path.
        window->gridPopup()->findChild<QAction*>(QStringLiteral("open_in_data_editor"))->trigger();
        QCOMPARE(m_host->opened, QStringList{bin});
    }

    // ---- copying a tag into another definition ---------------------------------------------

    void tagDoubleClickCopiesTheTagIntoAnotherDefinition_data() {
        // Whether the target definition starts empty, the row the copied tag should take, and the
        // tag count shown on the editor's current tab.
        QTest::addColumn<bool>("targetStartsEmpty");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("counter");
        QTest::newRow("empty first row is used") << true << 1 << "Number Tags: 2";
        QTest::newRow("appended after two tags") << false << 3 << "Number Tags: 4";
    }
    void tagDoubleClickCopiesTheTagIntoAnotherDefinition() {
        QFETCH(bool, targetStartsEmpty);
        QFETCH(int, row);
        QFETCH(QString, counter);
        const QString bin = home("bins/car.bin");
        writeFile(bin, counting(64));
        DefFile source = makeDefinition(
            {{"alpha", "0004", "2", "1", "1"}, {"Spark_Table", "0020", "1", "2", "8"}});
        // Every column of Spark_Table from colROW_NAME on, except type, is given the text v and
        // the column number, so the copy can be checked column by column.
        for (int c = colROW_NAME; c < kDefColumnCount; ++c)
            if (c != colTYPE)
                source.cells().setCell(2, c, "v" + std::to_string(c));
        QVERIFY(SaveDefFile(source, home("car.def").toStdString()).ok());
        link(bin, home("car.def"));
        const QString targetPath = home("definitions/other.def");
        // The target is either an empty definition or one with two tags, after which the copy is
        // appended.
        DefFile target =
            targetStartsEmpty
                ? DefFile()
                : makeDefinition({{"one", "0100", "1", "1", "1"}, {"two", "0102", "1", "1", "1"}});
        QVERIFY(SaveDefFile(target, targetPath.toStdString()).ok());
        const QByteArray targetBefore = readFile(targetPath);

        HexEditorWindow* window = open(bin);
        QListWidget* list = window->tagList();
        QCOMPARE(list->item(1)->text(), QStringLiteral("Spark_Table"));
        // The fake open dialog answers the target definition, and its filter is checked below.
        m_app->dialogs.openAnswers = {targetPath};
        const QRect rect = list->visualItemRect(list->item(1));
        // A real double-click: Qt's test double-click alone sends no press before it.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        // The double-click on Spark_Table opens the target in a new definition editor through the
        // host, holding the copied row.
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        noUnexpectedDialogs();
        QVERIFY2(messages().isEmpty(), qPrintable(messages().join('\n')));
        const auto asked = m_app->dialogs.callsOf("open");
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].text, QStringLiteral("DEF Files|*.DEF"));

        QCOMPARE(m_host->editors.size(), 1);
        DefinitionEditorWindow* editor = m_host->editors[0];
        QVERIFY(editor);
        QCOMPARE(editor->windowTitle(), targetPath);
        QCOMPARE(editor->pages()->tabText(editor->pages()->currentIndex()), counter);
        const DefFile& copied = editor->definition();
        QCOMPARE(copied.tagCount(), row);
        // The new row matches source row 2 in every column.
        for (int c = 0; c < kDefColumnCount; ++c)
            QCOMPARE(copied.cell(row, static_cast<DefColumn>(c)),
                     source.cell(2, static_cast<DefColumn>(c)));
        if (!targetStartsEmpty)
            QCOMPARE(copied.cell(1, colNAME), std::string("one"));
        // Shown unsaved: the file changes only when the user saves the editor.
        QCOMPARE(readFile(targetPath), targetBefore);
        // Saving the editor writes the copied tag to disk, where a fresh read finds it.
        QVERIFY(editor->save());
        auto reread = readDefinitionFile(targetPath.toStdString());
        QVERIFY(reread.ok());
        QCOMPARE(reread->tagCount(), row);
        QCOMPARE(reread->cell(row, colNAME), std::string("Spark_Table"));
        QCOMPARE(reread->cell(row, colLEVEL), std::string("v18"));
    }

    void cancellingTheTargetCopiesNothing() {
        const QString bin = home("bins/car.bin");
        writeFile(bin, counting(64));
        writeLinkedDefinition(bin, home("car.def"), {{"alpha", "0004", "2", "1", "1"}});
        HexEditorWindow* window = open(bin);
        // An empty answer to the open dialog stands for cancel: no editor opens and nothing is
        // returned.
        m_app->dialogs.openAnswers = {QString()};
        QCOMPARE(window->copyTagToOtherDefinition(0), nullptr);
        QVERIFY(m_host->editors.isEmpty());
        noUnexpectedDialogs();
    }

    // ---- text reports ----------------------------------------------------------------------

    void textReportSavesItsLinesAndSaveAsForcesTxt() {
        const QString report = home("spark.TXT");
        HexEditorWindow* window = newWindow();
        // showText turns the window into a text report: text view shown, grid and tag list hidden,
        // the path as its title.
        window->showText(QStringLiteral("Addr 1E20\r\nspark 12"), report);
        QCOMPARE(window->windowTitle(), report);
        QVERIFY(window->textView()->isVisible());
        QVERIFY(!window->gridView()->isVisible());
        QVERIFY(!window->tagList()->isVisible());
        QVERIFY(window->isTextReport());

        QVERIFY(window->saveFile());
        // Each line is written with CRLF, the last one too.
        QCOMPARE(readFile(report), QByteArray("Addr 1E20\r\nspark 12\r\n"));
        QVERIFY(m_app->dialogs.calls.isEmpty());

        window->textView()->appendPlainText(QStringLiteral("added"));
        m_app->dialogs.saveFileAnswers = {home("copy.dat")};
        // Save As forces a .txt extension in place of the typed .dat and asks with a TXT filter;
        // the first report file stays unchanged.
        QVERIFY(window->saveFileAs());
        noUnexpectedDialogs();
        const auto asked = m_app->dialogs.callsOf("save");
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].text, QStringLiteral("*.TXT|*.TXT"));
        QCOMPARE(readFile(home("copy.txt")), QByteArray("Addr 1E20\r\nspark 12\r\nadded\r\n"));
        QVERIFY(!QFile::exists(home("copy.dat")));
        QCOMPARE(window->windowTitle(), home("copy.txt"));
        QCOMPARE(readFile(report), QByteArray("Addr 1E20\r\nspark 12\r\n"));
    }

    void aTxtFileOpenedAsBytesIsSavedAsBytes() {
        const QString path = home("notes.txt");
        writeFile(path, counting(20));
        HexEditorWindow* window = open(path);
        // A .txt file opened with openFile is bytes, not a text report, and saves typed bytes:
        // 0x41 is A.
        QVERIFY(!window->isTextReport());
        typeCell(window, 1, 1, QStringLiteral("41"));
        QVERIFY(window->saveFile());
        QByteArray expected = counting(20);
        expected[0] = 'A';
        QCOMPARE(readFile(path), expected);
    }

    void findSelectsTheTextInTheFirstLineHoldingIt() {
        HexEditorWindow* window = newWindow();
        window->showText(QStringLiteral("alpha\nbeta gamma\ngamma"), home("r.txt"));
        QPlainTextEdit* view = window->textView();
        // The find dialog opens from the text view's popup.
        window->textPopup()->findChild<QAction*>(QStringLiteral("text_find"))->trigger();
        QVERIFY(window->textFindDialog()->isVisible());
        QTest::keyClicks(window->textFindEdit(), QStringLiteral("gamma"));
        QTest::mouseClick(
            window->textFindDialog()->findChild<QPushButton*>(QStringLiteral("text_find_button")),
            Qt::LeftButton);
        // The first line holding gamma is the second one; it starts after alpha and a newline (6)
        // and beta and a space (5), so at 11.
        QCOMPARE(view->textCursor().selectionStart(), 6 + 5);
        QCOMPARE(view->textCursor().selectedText(), QStringLiteral("gamma"));

        // A double-click in the text runs the same search.
        QTextCursor away(view->document());
        view->setTextCursor(away);
        // A double-click anywhere runs the same search and selects the same match.
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
        QCOMPARE(view->textCursor().selectionStart(), 11);

        // A failed search returns false and leaves the selection as it was; the search is
        // case-sensitive.
        QVERIFY(!window->findInText(QStringLiteral("delta")));
        QCOMPARE(view->textCursor().selectionStart(), 11);
        QVERIFY(!window->findInText(QStringLiteral("GAMMA")));
    }

    void textClipboardCommandsGoThroughTheService() {
        HexEditorWindow* window = newWindow();
        window->showText(QStringLiteral("alpha\nbeta"), home("r.txt"));
        QPlainTextEdit* view = window->textView();
        QVERIFY(window->findInText(QStringLiteral("beta")));
        // Ctrl+C on the selection writes to the fake clipboard service.
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(m_app->clipboard.content, QStringLiteral("beta"));
        // Cut through the popup removes the selected beta.
        window->textPopup()->findChild<QAction*>(QStringLiteral("text_cut"))->trigger();
        QCOMPARE(view->toPlainText(), QStringLiteral("alpha\n"));
        m_app->clipboard.content = QStringLiteral("gamma");
        QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(view->toPlainText(), QStringLiteral("alpha\ngamma"));
        // undoText reverses the last change, the paste.
        window->undoText();
        QCOMPARE(view->toPlainText(), QStringLiteral("alpha\n"));
    }

    // ---- the two dialogs -------------------------------------------------------------------

    void searchDialogOffersByteAndWord() {
        HexSearchDialog* dialog = m_shared->searchDialog();
        // Object names, titles and button texts the dialog is checked for.
        QCOMPARE(dialog->objectName(), QStringLiteral("TFind"));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Find"));
        QCOMPARE(dialog->searchButton()->text(), QStringLiteral("SEARCH"));
        QCOMPARE(dialog->cancelButton()->text(), QStringLiteral("CANCEL"));
        QVERIFY(dialog->byteChoice()->isChecked());
        QCOMPARE(dialog->byteChoice()->toolTip(), QString::fromLatin1(kHexByteHint));
        QCOMPARE(dialog->wordChoice()->toolTip(), QString::fromLatin1(kHexWordHint));
        // The hint label follows the mode, showing the tooltip text of the chosen radio button.
        QCOMPARE(dialog->hintLabel()->text(), QString::fromLatin1(kHexByteHint));
        dialog->setMode(HexSearchMode::Word);
        QCOMPARE(dialog->hintLabel()->text(), QString::fromLatin1(kHexWordHint));

        // CANCEL closes without searching.
        const QString bin = home("bins/car.bin");
        writeFile(bin, QByteArray(64, char(0xAB)));
        HexEditorWindow* window = open(bin);
        window->showSearchDialog();
        dialog->setMode(HexSearchMode::Byte);
        dialog->setFindText(QStringLiteral("AB"));
        // CANCEL hides the dialog and leaves the shared results empty.
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        QVERIFY(m_shared->results().rows().empty());
        // SEARCH runs on the active window the main window names.
        HexEditorWindow* other = open(bin);
        // The search runs on the window this source returns: 64 bytes of AB make four rows, all
        // found in the second window.
        m_shared->setActiveWindowSource([other] { return other; });
        dialog->search();
        QCOMPARE(m_shared->results().rows().size(), std::size_t{4});
        QCOMPARE(m_shared->searchTarget(), other);
    }

    void resultsDialogAbortsAndCloses() {
        ResultsTreeDialog dialog;
        QCOMPARE(dialog.objectName(), QStringLiteral("TOKBottomDlg"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("STRING SEARCH"));
        // The results dialog stays on top of other windows.
        QVERIFY(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(dialog.abortButton()->text(), QStringLiteral("ABORT"));
        QCOMPARE(dialog.closeButton()->text(), QStringLiteral("CLOSE"));
        QVERIFY(!dialog.abortRequested());
        dialog.tree()->addTopLevelItem(new QTreeWidgetItem(QStringList{"0x2020 LDB"}));
        dialog.show();
        // ABORT only sets the request flag; the dialog stays open.
        QTest::mouseClick(dialog.abortButton(), Qt::LeftButton);
        QVERIFY(dialog.abortRequested());
        QVERIFY(dialog.isVisible());
        QTest::mouseClick(dialog.closeButton(), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        // CLOSE hides the dialog and keeps its items.
        QCOMPARE(dialog.tree()->topLevelItemCount(), 1);
    }
};

QTEST_MAIN(HexEditorTest)
#include "HexEditorTest.moc"
