#pragma once

#include "platform/Clipboard.h"
#include "platform/Dialogs.h"
#include "platform/Launcher.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <deque>
#include <optional>

namespace calvane::test {

// Dialogs answered from a script. Every call is recorded; a call with no scripted answer
// left is recorded as unexpected and answered with Cancel / an empty path, so a test never
// blocks and can check that nothing unexpected was asked.
class ScriptedDialogs : public Dialogs {
public:
    struct Call {
        QString kind; // "message", "confirm", "choose", "askSave", "open", "save", "color"
        QString caption;
        QString text; // message text, or the filter of a file dialog
        QString folder;
        QString fileName;
        int selectedFilter = 0; // save dialogs: the filter shown first
        QStringList choices{};  // the buttons of a choice box, in order
    };

    std::deque<bool> confirmAnswers;
    // The button pressed in a choice box, counted from 0; with none left, the last (Escape).
    std::deque<int> chooseAnswers;
    std::deque<SaveChoice> saveAnswers;
    std::deque<QString> openAnswers; // an empty text cancels
    std::deque<QString> saveFileAnswers;
    // The filter the user picks in a save dialog that tells it; the one shown first when
    // the queue is empty.
    std::deque<int> saveFilterAnswers;
    std::deque<std::optional<QColor>> colorAnswers;

    QList<Call> calls;
    QStringList unexpected;

    void message(QWidget*, const QString& caption, const QString& text) override {
        calls.append({"message", caption, text, {}, {}});
    }
    bool confirm(QWidget*, const QString& caption, const QString& text) override {
        calls.append({"confirm", caption, text, {}, {}});
        return take(confirmAnswers, false, "confirm: " + caption);
    }
    int choose(QWidget*, const QString& caption, const QString& text,
               const QStringList& choices) override {
        calls.append({"choose", caption, text, {}, {}, 0, choices});
        return take(chooseAnswers, static_cast<int>(choices.size()) - 1, "choose: " + caption);
    }
    SaveChoice askSave(QWidget*, const QString& caption, const QString& text) override {
        calls.append({"askSave", caption, text, {}, {}});
        return take(saveAnswers, SaveChoice::Cancel, "askSave: " + caption);
    }
    QString openFile(QWidget*, const QString& title, const QString& filter, const QString& folder,
                     const QString& fileName) override {
        calls.append({"open", title, filter, folder, fileName});
        return take(openAnswers, QString(), "open: " + title);
    }
    QString saveFile(QWidget*, const QString& title, const QString& filter, const QString& folder,
                     const QString& fileName, int selectedFilter = 0) override {
        calls.append({"save", title, filter, folder, fileName, selectedFilter});
        return take(saveFileAnswers, QString(), "save: " + title);
    }
    SavePath saveFileAndFilter(QWidget* parent, const QString& title, const QString& filter,
                               const QString& folder, const QString& fileName,
                               int selectedFilter = 0) override {
        SavePath chosen{saveFile(parent, title, filter, folder, fileName, selectedFilter),
                        selectedFilter};
        if (!saveFilterAnswers.empty()) {
            chosen.filter = saveFilterAnswers.front();
            saveFilterAnswers.pop_front();
        }
        return chosen;
    }
    std::optional<QColor> chooseColor(QWidget*, const QColor&) override {
        calls.append({"color", {}, {}, {}, {}});
        return take(colorAnswers, std::optional<QColor>(), QStringLiteral("color"));
    }

    QList<Call> callsOf(const QString& kind) const {
        QList<Call> out;
        for (const Call& c : calls)
            if (c.kind == kind)
                out.append(c);
        return out;
    }

private:
    template <typename T> T take(std::deque<T>& answers, T fallback, const QString& what) {
        if (answers.empty()) {
            unexpected << what;
            return fallback;
        }
        T answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

class RecordingLauncher : public Launcher {
public:
    int calculators = 0;
    QStringList mails; // "address|subject"
    bool result = true;

    bool startCalculator() override {
        ++calculators;
        return result;
    }
    bool composeMail(const QString& address, const QString& subject) override {
        mails << address + "|" + subject;
        return result;
    }
};

class MemoryClipboard : public Clipboard {
public:
    QString content;
    QString text() const override { return content; }
    void setText(const QString& text) override { content = text; }
};

} // namespace calvane::test
