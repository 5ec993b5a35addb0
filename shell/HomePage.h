#pragma once
#include "core/base/ScopedSetting.h"

#include <functional>

class DialogPort;

// The maker's home page, opened on about one start in a hundred.
inline constexpr char16_t HomePageAddress[] = u"https://www.kestrum.example/norvale";

// Opens the home page through the port when the draw gives 7 of 1..100.
void MaybeShowHomePage(DialogPort &port);

// The draw behind MaybeShowHomePage: a fraction in [0, 1). By default a
// generator seeded from the time of day; tests set their own until the
// guard returned ends (an empty function: the default).
[[nodiscard]] ScopedSetting UseHomePageDraw(std::function<double()> draw);
