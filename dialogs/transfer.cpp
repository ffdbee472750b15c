#include "dialogs/transfer.h"

using namespace Qt::StringLiterals;

TtransferFrm::TtransferFrm(const TFormServices &services, QWidget *parent)
    : TModalForm(services, u"transferFrm"_s, u"Transfer Asset"_s, QSize(595, 365), parent)
{
}
