/*
 * Builds the fixed-size About dialog: a framed emblem picture, the product name, version, purpose
 * and system information, two mail links, a scrolling read-only notice and an OK button. Widgets
 * carry object names so they can be found by name. Either mail link closes the dialog and asks the
 * launcher to open a support mail, and shows the address in a message when that fails.
 */
#include "AboutBox.h"

#include "AboutTexts.h"
#include "CalvanePicture.h"
#include "MailLabel.h"
#include "ScreenCentre.h"
#include "SystemInfo.h"
#include "gui/AppContext.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace calvane {

namespace {
QLabel* namedLabel(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}
} // namespace

AboutBox::AboutBox(AppContext& context, QWidget* parent) : QDialog(parent), m_context(context) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(aboutCaption());
    setFixedSize(569, 433);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("picture_panel"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(2);
    panel->setFixedSize(204, 154);
    auto* picture = namedLabel(QString(), "about_picture", panel);
    picture->setScaledContents(true);
    // Read after the frame style, line width and size are set, because the contents rectangle
    // depends on them: 204 by 154 with a two-pixel panel frame leaves 200 by 150, and the picture
    // is drawn at exactly that size.
    const QRect inside = panel->contentsRect();
    picture->setGeometry(inside);
    picture->setPixmap(emblemPicture(inside.size()));

    auto* name = namedLabel(QStringLiteral("Calvane"), "product_name", this);
    QFont nameFont = name->font();
    nameFont.setBold(true);
    nameFont.setPointSize(nameFont.pointSize() * 2);
    name->setFont(nameFont);
    auto* version = namedLabel(QStringLiteral("Version 3.0.0.0"), "version_label", this);
    auto* purpose =
        namedLabel(QStringLiteral("Calibration editor for Ford EEC-IV and EEC-V engine computers"),
                   "purpose_label", this);
    purpose->setWordWrap(true);
    auto* system = namedLabel(systemInfoText(), "system_info", this);
    system->setWordWrap(true);

    auto* support = namedLabel(QStringLiteral("Support:"), "support_label", this);
    auto* address = new MailLabel(QLatin1String(kSupportAddress), this);
    address->setObjectName(QStringLiteral("mail_label"));
    auto* request = new MailLabel(QStringLiteral("Send a support request"), this);
    request->setObjectName(QStringLiteral("mail_label_2"));
    // Both links lead to the same support request.
    for (MailLabel* label : {address, request})
        connect(label, &MailLabel::clicked, this, &AboutBox::requestSupport);

    auto* mailRow = new QHBoxLayout;
    mailRow->addWidget(support);
    mailRow->addWidget(address);
    mailRow->addStretch(1);

    auto* facts = new QVBoxLayout;
    facts->addWidget(name);
    facts->addWidget(version);
    facts->addWidget(purpose);
    facts->addWidget(system);
    facts->addStretch(1);
    facts->addLayout(mailRow);
    facts->addWidget(request);

    auto* top = new QHBoxLayout;
    // The picture keeps its size at the top while the text column takes the remaining width.
    top->addWidget(panel, 0, Qt::AlignTop);
    top->addLayout(facts, 1);

    auto* notice = new QPlainTextEdit(aboutNotice(), this);
    notice->setObjectName(QStringLiteral("notice_text"));
    notice->setReadOnly(true);
    notice->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ok_button"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    // Stretch 1 gives the notice all the spare height below the top row.
    layout->addWidget(notice, 1);
    layout->addLayout(buttons);

    // Called last, once the fixed size is set, so the dialog's centre lands on the screen's
    // centre.
    centreOnScreen(this);
}

void AboutBox::requestSupport() {
    // The dialog closes first, so any failure message is parented to its parent window rather than
    // to the closing box.
    reject();
    const QString address = QLatin1String(kSupportAddress);
    // composeMail reports whether a mail program started; if none did, the user is told the
    // address to write to.
    if (!m_context.launcher.composeMail(address, QLatin1String(kSupportSubject)))
        m_context.dialogs.message(parentWidget(), QStringLiteral("Support"),
                                  QStringLiteral("No mail program could be started. Please "
                                                 "write to %1.")
                                      .arg(address));
}

} // namespace calvane
