#pragma once

#include <QFont>

// The forms' font: Tahoma at the given size, or where Tahoma is missing a condensed sans of
// about its width, so captions sized for Tahoma still fit their buttons. Chinese texts (the
// "Issue Asset" hint, the failed-login message) take their glyphs from WenQuanYi Micro Hei,
// which the package list installs, so they never show as boxes.
QFont TahomaFont(int pointSize);
