#pragma once

// For tests of the tag popup's reports: the example bins opened in data editors of a main
// window over a fresh program folder, the popup chosen as a person does, and the files read
// back as the reports were written.

#include "support/ContextMenu.h"
#include "support/TestApp.h"

#include "dataeditor/DataEditorWindow.h"
#include "main/MainWindow.h"
#include "report/ReportWindow.h"

#include "image/BinImage.h"
#include "util/FileIO.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QTreeWidget>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace calvane::test {

inline const QString kExamples = QStringLiteral(CALVANE_SOURCE_DIR "/examples");

inline Bytes fileBytes(const QString& path) {
    auto bytes = readFileBytes(path.toStdString());
    return bytes ? *bytes : Bytes();
}

inline QString latin1(const std::string& s) {
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

inline QString fileText(const QString& path) {
    const Bytes bytes = fileBytes(path);
    return latin1(std::string(bytes.begin(), bytes.end()));
}

inline void writeFile(const QString& path, const Bytes& bytes) {
    QVERIFY(writeFileAtomic(path.toStdString(), bytes).ok());
}

inline Bytes planted(Bytes bytes, std::size_t offset, const Bytes& what) {
    std::copy(what.begin(), what.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    return bytes;
}

// Right-clicks the tag tree and chooses the item `caption` of the popup with the keyboard.
// False when the popup did not open or does not hold the item enabled.
inline bool chooseFromTagPopup(DataEditorWindow* editor, const QString& caption) {
    return chooseFromContextMenu(editor->tree()->viewport(), caption);
}

// The columns of a table of code planted in an example bin for one popup item: the item, the
// bin, whether the item reads the file on disk (else the image as held), where and what is
// planted, the report (in the reports folder) and whether the report window shows it.
inline void addPlantedCodeColumns() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("bin");
    QTest::addColumn<bool>("fromDisk");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<QString>("report");
    QTest::addColumn<bool>("viewer");
}

struct PlantedCode {
    QString item;
    QString bin;
    bool fromDisk = false;
    QString report;
    bool viewer = false;
    Bytes original;
    Bytes withCode; // the bytes of the image the item reads
};

// The current row of such a table, with the example bin's bytes without and with the code.
inline PlantedCode fetchPlantedCode() {
    QFETCH(QString, item);
    QFETCH(QString, bin);
    QFETCH(bool, fromDisk);
    QFETCH(int, offset);
    QFETCH(QByteArray, code);
    QFETCH(QString, report);
    QFETCH(bool, viewer);
    const Bytes original = fileBytes(kExamples + "/bins/" + bin);
    return {item,
            bin,
            fromDisk,
            report,
            viewer,
            original,
            planted(original, static_cast<std::size_t>(offset), Bytes(code.begin(), code.end()))};
}

// A shown main window over a program folder that holds the example definitions A9L and X3Z,
// to which the example bins are linked.
class ExampleEditors {
public:
    ExampleEditors() {
        for (const char* def : {"A9L.def", "X3Z.def"})
            QFile::copy(kExamples + "/definitions/" + def, home("definitions/") + def);
        main = std::make_unique<MainWindow>(app.context);
        main->show();
    }
    ~ExampleEditors() {
        // Windows with edits close without asking.
        app.dialogs.saveAnswers = std::deque<Dialogs::SaveChoice>(20, Dialogs::SaveChoice::Discard);
        main.reset();
    }

    QString home(const QString& name) const { return app.dir.filePath(name); }
    // Where the report `name` is written: the reports folder of the program folder.
    QString report(const QString& name) const { return app.dir.filePath("reports/" + name); }
    // The files of the report windows open in the main window, oldest first.
    QStringList shownReports() const {
        QStringList files;
        for (const ReportWindow* window : main->reportWindows())
            files << window->file();
        return files;
    }
    // The example bin as `onDisk` (as shipped when empty) in the bins folder, opened with its
    // example definition.
    DataEditorWindow* open(const QString& bin, const Bytes& onDisk = {}) {
        const QString path = home("bins/" + bin);
        writeFile(path, onDisk.empty() ? example(bin) : onDisk);
        main->DirectOpenVexo(path);
        return main->lastDataEditor();
    }
    // The example bin opened as open() does, with the tag `tag` selected in its tree; null
    // when either fails.
    DataEditorWindow* openAtTag(const QString& bin, const QString& tag, const Bytes& onDisk = {}) {
        DataEditorWindow* editor = open(bin, onDisk);
        if (!editor)
            return nullptr;
        const auto items = editor->tree()->findItems(tag, Qt::MatchExactly | Qt::MatchRecursive);
        if (items.isEmpty())
            return nullptr;
        editor->tree()->setCurrentItem(items.first());
        return editor;
    }
    // Opens the bin with the planted code only where the item reads it: the file changes on
    // disk after it was opened (saved by another program), so the items that read the file see
    // the change and the others the image as opened.
    DataEditorWindow* openPlanted(const PlantedCode& row) {
        DataEditorWindow* editor = open(row.bin, row.fromDisk ? row.original : row.withCode);
        writeFile(home("bins/" + row.bin), row.fromDisk ? row.withCode : row.original);
        return editor;
    }
    static Bytes example(const QString& bin) { return fileBytes(kExamples + "/bins/" + bin); }
    // The image a data editor holds of these file bytes.
    static BinImage held(const QString& path, const Bytes& file) {
        return BinImage::fromFileBytes(file, path.toStdString(), kByteOrderFord);
    }

    TestApp app;
    std::unique_ptr<MainWindow> main;
};

} // namespace calvane::test
