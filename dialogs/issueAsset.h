#pragma once

#include "dialogs/modalform.h"

// The dialog for the asset issue (issueAsset request) and the network-time check.
class TIssueAssetFrm final : public TModalForm
{
    Q_OBJECT

public:
    explicit TIssueAssetFrm(const TFormServices &services, QWidget *parent = nullptr);
};
