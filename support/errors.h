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
