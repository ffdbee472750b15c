#include "dialogs/issueAsset.h"

using namespace Qt::StringLiterals;

TIssueAssetFrm::TIssueAssetFrm(const TFormServices &services, QWidget *parent)
    : TModalForm(services, u"IssueAssetFrm"_s, u"Issue Asset"_s, QSize(576, 349), parent)
{
}
