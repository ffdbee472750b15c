/*
 * Reads the Date header from the time source and puts it in the caption beside the local clock's
 * text. It then shows the header and its converted date-time, one per line.
 */
#include "app/netTimeCheck.h"

#include "app/dataNext.h"
#include "app/datetime.h"
#include "node/usermessages.h"

#include <QString>

using namespace Qt::StringLiterals;

void CheckNetworkTime(const TDataNxt &data, const std::function<void(const QString &caption)> &setCaption,
                      UserMessages &messages)
{
    const QString header = data.GetNetTime(data.TimeSourceURL);
    setCaption(header + u' ' + DateTimeToText(data.LocalClock()));
    const TDateTime gmt = data.GMT2BjDateTime(header);
    messages.ShowMessage(u"%1\r\n%2"_s.arg(header, DateTimeToText(gmt)));
}
