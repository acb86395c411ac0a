// The program's entry: single instance, the prompts of the window, the main window and
// the event loop.
#pragma once

int RunKorvane(int argc, char** argv);
