// korvane-cli as a function, so that tests can run it in-process with string streams.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// Runs one command line (args without the program name) and returns the exit status:
// 0 done, 1 refused or cancelled, 2 bad input, 3 a file error ended the operation.
// Log lines go to out, messages and questions to err, answers are read from in.
// stdinIsTerminal decides whether questions are asked (else answered Cancel) when
// neither --yes nor --no is given.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           std::istream& in, bool stdinIsTerminal);

// The program's entry: the process's own streams.
int RunCli(int argc, char** argv);
