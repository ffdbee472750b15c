#pragma once

#include <QString>

#include <memory>

class GeneralErrorHandler;
class TDataNxt;
class TForm1;
class TIssueAssetFrm;
class TPlaceOrderFrm;
class TSettingFrm;
class TtransferFrm;
class UserMessages;
class WorkProgress;

// The whole program: creates the main window, the data module and the dialogs in the order the
// program needs, keeps them for the run and frees them at its end, the data module last.
// Tests build it with capturing seams and a temporary log folder.
class TProgram final
{
public:
    TProgram(UserMessages &messages, GeneralErrorHandler &errors, const QString &logDirectory = QString());
    ~TProgram();
    TProgram(const TProgram &) = delete;
    TProgram &operator=(const TProgram &) = delete;

    void Show(); // the main window; the dialogs stay hidden until a command shows them

    TForm1 &Form1() const { return *m_form1; }
    WorkProgress &Progress() const { return *m_progress; }
    TDataNxt &DataNxt() const { return *m_dataNxt; }
    TSettingFrm &SettingFrm() const { return *m_settingFrm; }
    TIssueAssetFrm &IssueAssetFrm() const { return *m_issueAssetFrm; }
    TPlaceOrderFrm &PlaceOrderFrm() const { return *m_placeOrderFrm; }
    TtransferFrm &transferFrm() const { return *m_transferFrm; }

private:
    std::unique_ptr<WorkProgress> m_progress; // the status line's source: made first, gone last
    std::unique_ptr<TForm1> m_form1;
    std::unique_ptr<TDataNxt> m_dataNxt;
    std::unique_ptr<TSettingFrm> m_settingFrm;
    std::unique_ptr<TIssueAssetFrm> m_issueAssetFrm;
    std::unique_ptr<TPlaceOrderFrm> m_placeOrderFrm;
    std::unique_ptr<TtransferFrm> m_transferFrm;
};
