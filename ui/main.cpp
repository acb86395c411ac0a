/*
 * Hands the command line to RunKorvane and returns its exit code.
 */
#include "ui/program.h"

int main(int argc, char** argv) { return RunKorvane(argc, argv); }
