#pragma once

#include "dialogs/modalform.h"

// The dialog for an asset transfer that answers the selected order.
class TtransferFrm final : public TModalForm
{
    Q_OBJECT

public:
    explicit TtransferFrm(const TFormServices &services, QWidget *parent = nullptr);
};
