#pragma once

#include "widgets/filechooser.h"
#include "app/settingCommit.h"
#include "widgets/modalform.h"

class QLineEdit;
class QPushButton;
class QToolButton;

// The settings dialog: node, account, secret phrase, the asset row range, the time source and the
// trusted certificate. It writes only nLog itself (choosing a node profile); the main window's
// "Setting" commits the rest on OK.
class TSettingFrm final : public TModalForm
{
    Q_OBJECT

public:
    explicit TSettingFrm(const TFormServices &services, QWidget *parent = nullptr);

    // The edits as typed, for the commit.
    SettingTexts Texts() const;

    void FormShow();   // fills the edits from the current settings
    void edtMinExit(); // leaving "Asset  Min" with 1 to 8 loads that node profile
    void btnTrustedCertificateClick(); // "…": a PEM file chosen goes into "Trusted certificate"

    // Test seam: the answer of the file dialog of "…" (none: the real dialog).
    void SetFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:

    QLineEdit *edtNode = nullptr;
    QLineEdit *edtAccount = nullptr;
    QLineEdit *edtSecretPhrase = nullptr;
    QLineEdit *edtMin = nullptr;
    QLineEdit *edtMax = nullptr;
    QLineEdit *edtTimeSource = nullptr;
    QLineEdit *edtTrustedCertificate = nullptr;
    QToolButton *btnTrustedCertificate = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;
    bool m_opening = false;
    FileChooser m_chooseFile;
};
