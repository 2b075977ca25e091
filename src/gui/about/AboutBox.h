#pragma once

#include <QDialog>

namespace calvane {

struct AppContext;

// Help > About: version, build, system, support mail links and the warning notice.
class AboutBox : public QDialog {
    Q_OBJECT

public:
    explicit AboutBox(AppContext& context, QWidget* parent = nullptr);

private:
    void requestSupport();

    AppContext& m_context;
};

using TAboutBox = AboutBox;

} // namespace calvane
