#pragma once

#include <QFont>

// The forms' font: Tahoma at the given size, or where Tahoma is missing a condensed sans of
// about its width, so captions sized for Tahoma still fit their buttons.
QFont TahomaFont(int pointSize);
