/*
 * The settings dialog lays out seven labelled edits in a grid, with a "…" tool button beside the
 * certificate edit and OK and Cancel below. Each non-spontaneous showing refills the edits from
 * TDataNxt through FormShow, and Texts hands the edits back as typed for the caller's commit. When
 * focus leaves edtMin for another control, edtMinExit looks the text up as a node profile; if it
 * is one, the profile's node and phrase are loaded and nLog is set. m_opening keeps the focus that
 * a showing places from counting as such an exit.
 */
#include "app/setting.h"

#include "app/dataNext.h"
#include "node/usermessages.h"
#include "widgets/focusmove.h"
#include "widgets/labelledEdit.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStyle>
#include <QToolButton>

using namespace Qt::StringLiterals;

TSettingFrm::TSettingFrm(const TFormServices &services, QWidget *parent)
    : TModalForm(services, u"SettingFrm"_s, u"Setting test parameters"_s, QSize(381, 306), parent)
{
    // The edits take grid rows 0 to 6, row 7 stretches and the buttons fill row 8 across both
    // columns.
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setVerticalSpacing(14);
    edtNode = AddLabelledEdit(*this, 0, u"Label1"_s, u"Nxt Node"_s, u"edtNode"_s);
    edtAccount = AddLabelledEdit(*this, 1, u"Label2"_s, u"Account NO"_s, u"edtAccount"_s);
    edtSecretPhrase = AddLabelledEdit(*this, 2, u"Label3"_s, u"Secret Phrase"_s, u"edtSecretPhrase"_s);
    edtMin = AddLabelledEdit(*this, 3, u"Label4"_s, u"Asset  Min"_s, u"edtMin"_s);
    edtMax = AddLabelledEdit(*this, 4, u"Label5"_s, u"Asset  Max"_s, u"edtMax"_s);
    // Network time for the timed orders, best taken from a web server near the node.
    edtTimeSource = AddLabelledEdit(*this, 5, u"Label6"_s, u"Time source"_s, u"edtTimeSource"_s);
    // The certificate an https node (or time source) must present, or one that signs it.
    edtTrustedCertificate =
        AddLabelledEdit(*this, 6, u"Label7"_s, u"Trusted certificate"_s, u"edtTrustedCertificate"_s);
    btnTrustedCertificate = new QToolButton(this);
    btnTrustedCertificate->setObjectName(u"btnTrustedCertificate"_s);
    btnTrustedCertificate->setText(u"\u2026"_s);
    btnTrustedCertificate->setAccessibleName(u"Choose the trusted certificate"_s);
    btnTrustedCertificate->setToolTip(u"Choose a PEM file"_s);
    // The click runs through RunHandler with the form's error handler, so a failure while choosing
    // a file goes to that handler.
    connect(btnTrustedCertificate, &QToolButton::clicked, this,
            [this] { RunHandler(m_services.Errors, [this] { btnTrustedCertificateClick(); }); });
    auto *certificateRow = new QHBoxLayout;
    // The edit leaves its grid cell and comes back inside a row layout put in the same cell (6,
    // 1), so the button sits to its right.
    layout->removeWidget(edtTrustedCertificate);
    certificateRow->addWidget(edtTrustedCertificate, 1);
    certificateRow->addWidget(btnTrustedCertificate);
    layout->addLayout(certificateRow, 6, 1);
    // The phrase signs for the account: never shown in the clear.
    edtSecretPhrase->setEchoMode(QLineEdit::Password);
    // Without this filter, edtMin's FocusOut would never reach eventFilter and edtMinExit would
    // not run.
    edtMin->installEventFilter(this);

    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), u"OK"_s, this);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), u"Cancel"_s, this);
    BitBtn2->setObjectName(u"BitBtn2"_s);
    // OK only accepts the dialog and commits nothing itself; the caller reads Texts afterwards.
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addStretch(1);
    layout->setRowStretch(7, 1);
    layout->addLayout(buttons, 8, 0, 1, 2);

    // Tab goes from the phrase to OK and Cancel first, then on through Min, Max, the time source,
    // the certificate and its button.
    setTabOrder(edtNode, edtAccount);
    setTabOrder(edtAccount, edtSecretPhrase);
    setTabOrder(edtSecretPhrase, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);
    setTabOrder(BitBtn2, edtMin);
    setTabOrder(edtMin, edtMax);
    setTabOrder(edtMax, edtTimeSource);
    setTabOrder(edtTimeSource, edtTrustedCertificate);
    setTabOrder(edtTrustedCertificate, btnTrustedCertificate);
}


SettingTexts TSettingFrm::Texts() const
{
    return {edtNode->text(), edtAccount->text(), edtSecretPhrase->text(), edtMin->text(), edtMax->text(),
            edtTimeSource->text(), edtTrustedCertificate->text()};
}

void TSettingFrm::FormShow()
{
    const TDataNxt &data = m_services.DataNxt;
    edtNode->setText(data.NxtNode);
    edtAccount->setText(data.Account);
    edtSecretPhrase->setText(data.SecretPhrase);
    edtMin->setText(QString::number(data.nMin));
    edtMax->setText(QString::number(data.nMax));
    edtTimeSource->setText(data.TimeSourceURL);
    edtTrustedCertificate->setText(data.TrustedCertificate);
}

void TSettingFrm::btnTrustedCertificateClick()
{
    const QString filter = u"PEM certificates (*.pem *.crt *.cer);;All files (*)"_s;
    // A chooser set through SetFileChooser takes the place of the real dialog; no path means
    // nothing was chosen, and the edit keeps its text.
    const std::optional<QString> path =
        m_chooseFile ? m_chooseFile(filter) : RunOpenDialog(this, u"dlgTrustedCertificate"_s, filter, true);
    if (path)
        edtTrustedCertificate->setText(*path);
}

void TSettingFrm::edtMinExit()
{
    const std::optional<int> profile = NodeProfileFor(edtMin->text());
    // Text that names no profile changes nothing, neither the edits nor nLog.
    if (!profile)
        return;
    TDataNxt &data = m_services.DataNxt;
    // at() raises std::out_of_range for a profile beyond PeerAccount's size.
    const TPeerProfile &peer = data.PeerAccount.at(size_t(*profile));
    edtNode->setText(peer.node);
    edtSecretPhrase->setText(peer.secretPhrase);
    // The profile gives a node and a phrase but no account, so the account edit is emptied.
    edtAccount->clear();
    data.nLog = *profile;
    data.InsLog(QString::number(*profile) + u" setting ok"_s);
}

void TSettingFrm::showEvent(QShowEvent *event)
{
    TModalForm::showEvent(event);
    // A spontaneous show, such as a restore from the window system, does not refill the edits, so
    // text the user typed survives it.
    if (event->spontaneous())
        return;
    RunHandler(m_services.Errors, [this] { FormShow(); });
    // Placing the focus for a new showing is no exit of the user's from edtMin.
    const QScopedValueRollback opening(m_opening, true);
    edtNode->setFocus(Qt::OtherFocusReason);
}

// Leaving edtMin for another control of the dialog. Window activation does not count, or the
// error box of a bad number would set off the same check again.
bool TSettingFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtMin && event->type() == QEvent::FocusOut && !m_opening
        && MovesFocusBetweenControls(*static_cast<QFocusEvent *>(event)))
        RunHandler(m_services.Errors, [this] { edtMinExit(); });
    // The base filter's result is returned, so the focus change itself still proceeds as usual.
    return TModalForm::eventFilter(watched, event);
}
