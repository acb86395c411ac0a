// The application's hint timing: a hint shows 200 ms after the mouse comes to rest and
// the next one, after a hint was hidden, waits the full pause again.
#pragma once

void SetHintTiming();
