#pragma once

#include <functional>

class QString;
class TDataNxt;
class UserMessages;

// The issue dialog's network-time check: reads the Date header from the time source, shows it with
// the local time in the caption (through setCaption), then shows the header and its conversion to
// GMT wall-clock time, one per line. A failure of the reading or the conversion raises; the caption
// already has the header when the conversion fails.
void CheckNetworkTime(const TDataNxt &data, const std::function<void(const QString &caption)> &setCaption,
                      UserMessages &messages);
