#pragma once

#include "settings/SetupValues.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace calvane {

struct AppContext;

// The settings of the main key as editable fields. Created once and kept hidden between
// showings: the fields are the live configuration that other windows read, so a cancelled
// edit stays in effect without being stored.
class SetupWindow : public QWidget {
    Q_OBJECT

public:
    explicit SetupWindow(AppContext& context, QWidget* parent = nullptr);

    // The fields as they stand now, typed or stored.
    SetupValues values() const;

    // Box texts read as decimal integers, C-style: text that is not a number reads as 0.
    int readDelayMs() const;
    int scalarSens() const;
    int tableSens() const;
    int functionSens() const;
    int maxHistory() const;

private:
    void buildPcmPage(QWidget* page);
    void buildUserPage(QWidget* page);
    void buildColorPage(QWidget* page);
    void buildComPage(QWidget* page);
    void addColorRow(QGroupBox* group, int row, const QString& caption, const char* buttonName,
                     QLabel*& label, const char* labelName);

    void showValues(const SetupValues& values);
    void showUpdateServer();
    void fillPortLists();

    void okClicked();
    void resetDelayClicked();
    void chooseColor(QLabel* label);
    void browseHexEditor();

    AppContext& m_context;

    QTabWidget* m_pages = nullptr;
    QComboBox* m_pcmFormat = nullptr;
    QComboBox* m_scalarSens = nullptr;
    QComboBox* m_tableSens = nullptr;
    QComboBox* m_functionSens = nullptr;
    QLineEdit* m_hexEditorLink = nullptr;
    QLineEdit* m_maxHist = nullptr;
    QCheckBox* m_viewChanges = nullptr;
    QCheckBox* m_keepChecksum = nullptr;
    QCheckBox* m_startupSearch = nullptr;
    QLabel* m_tableLevel[5] = {};
    QLabel* m_user1 = nullptr;
    QLabel* m_user2 = nullptr;
    QLabel* m_updateServerNote = nullptr;
    QComboBox* m_zelt1Port = nullptr;
    QLineEdit* m_writeDelay = nullptr;
    QLineEdit* m_readDelay = nullptr;
    QLineEdit* m_eraseDelay = nullptr;
    QComboBox* m_port2 = nullptr;
    QComboBox* m_port1 = nullptr;
};

using TForm4 = SetupWindow;

} // namespace calvane
