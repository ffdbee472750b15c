#pragma once

#include "dialogs/modalform.h"

// The dialog for ask or bid orders placed a number of times, at once or at a GMT moment.
class TPlaceOrderFrm final : public TModalForm
{
    Q_OBJECT

public:
    explicit TPlaceOrderFrm(const TFormServices &services, QWidget *parent = nullptr);
};
