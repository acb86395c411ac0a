// The error that ends an operation: a file that cannot be opened, created or written.
// Front ends catch it and show its message, as the toolkit's default handler would.
#pragma once

#include <stdexcept>
#include <string>

class EFileError : public std::runtime_error {
 public:
  explicit EFileError(const std::string& message) : std::runtime_error(message) {}
};

// printf-style "%s" substitution for the fixed message texts, in order of the arguments.
std::string FormatMessage(const std::string& pattern, const std::string& first,
                          const std::string& second = std::string());

// Where an error goes that cannot be thrown (a destructor, a log file that cannot be
// written): one line for the user. The engine routes it to its log sink; when no sink
// takes it, the line goes to the standard error stream, so nothing is lost in silence.
using LostErrorSink = bool (*)(const std::string& line);  // true: the line was taken
LostErrorSink SetLostErrorSink(LostErrorSink sink);       // returns the sink it replaces
void ReportLostError(const std::string& line);
