// The application's hint timing: a hint shows 200 ms after the mouse comes to rest, stays
// up to 60 s, and the next one, after a hint was hidden, waits the full pause again.
#pragma once

inline constexpr int kHintShowMs = 60000;

void SetHintTiming();
