#include "app/startup.h"

#include "app/clocks.h"
#include "app/dataNext.h"
#include "app/workprogress.h"
#include "widgets/qtseams.h"
#include "app/setting.h"
#include "dialogs/issueAsset.h"
#include "dialogs/placeorder.h"
#include "dialogs/transfer.h"
#include "node/httpclient.h"
#include "node/nxtthread.h"
#include "views/Unit_1.h"

// The pictures are compiled into this static library, whose resource initialiser the linker
// would otherwise drop. Q_INIT_RESOURCE must be used outside any namespace.
static void LoadPictures()
{
    Q_INIT_RESOURCE(images);
}

TProgram::TProgram(UserMessages &messages, GeneralErrorHandler &errors, const QString &logDirectory)
{
    LoadPictures();
    m_progress = std::make_unique<WorkProgress>(&MonotonicNow);
    m_form1 = std::make_unique<TForm1>(messages, errors, *m_progress);
    m_dataNxt = std::make_unique<TDataNxt>(logDirectory);
    m_form1->AttachDataModule(*m_dataNxt);
    // The client objects of the order placement sign with the phrase of the settings.
    SetSecretPhraseSource([dataNxt = m_dataNxt.get()] { return dataNxt->SecretPhrase; });
    // ... and trust what the settings name, as every other request does.
    SetTrustedCertificatesSource([dataNxt = m_dataNxt.get()] { return dataNxt->TrustedCertificatePem; });

    const TFormServices services{*m_dataNxt, messages, errors, *m_progress};
    m_settingFrm = std::make_unique<TSettingFrm>(services, m_form1.get());
    m_issueAssetFrm = std::make_unique<TIssueAssetFrm>(services, m_form1.get());
    m_placeOrderFrm = std::make_unique<TPlaceOrderFrm>(services, m_form1.get());
    m_transferFrm = std::make_unique<TtransferFrm>(services, m_form1.get());
    m_form1->AttachDialogs({m_settingFrm.get(), m_issueAssetFrm.get(), m_placeOrderFrm.get(), m_transferFrm.get()});
    // A slow node holds a command for up to its time-out: the windows repaint meanwhile, and the
    // status line says how long the node has kept it waiting.
    SetWhileWaiting([progress = m_progress.get()] {
        progress->Waiting();
        RepaintWhileWaiting();
    });
}

// The forms go first, newest first; the data module, which closes the log file, goes last.
TProgram::~TProgram()
{
    SetWhileWaiting({});
    m_transferFrm.reset();
    m_placeOrderFrm.reset();
    m_issueAssetFrm.reset();
    m_settingFrm.reset();
    m_form1.reset();
    SetSecretPhraseSource({});
    SetTrustedCertificatesSource({});
    m_dataNxt.reset();
}

void TProgram::Show()
{
    m_form1->show();
}
