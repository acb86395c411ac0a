// Text files: byte-order marks, the ANSI code page (Windows-1252) and line splitting.
#pragma once

#include <string>
#include <vector>

enum class TextEncoding { Ansi, Utf8Bom, Utf16LE, Utf16BE };

// Detects a byte-order mark and decodes the bytes to UTF-8.
std::string DecodeText(const std::string& bytes, TextEncoding& detected);
// Decodes ANSI bytes without looking for a byte-order mark.
std::string AnsiToUtf8(const std::string& bytes);
// Encodes UTF-8 text. Ansi falls back to Utf8Bom when the code page cannot hold the text
// (never written with substitutes); `used` tells which encoding was written.
std::string EncodeText(const std::string& utf8, TextEncoding wanted, TextEncoding& used);
// The same, taking the text: ASCII wanted as ANSI is its own encoding and is handed back
// without a copy (a large install log is written this way).
std::string EncodeText(std::string&& utf8, TextEncoding wanted, TextEncoding& used);
// True when every character of the UTF-8 text has a Windows-1252 code.
bool FitsAnsi(const std::string& utf8);
// Splits at CR, LF and CR LF; a final line end does not add an empty line.
std::vector<std::string> SplitLines(const std::string& text);
