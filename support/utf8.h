// UTF-8 sequences, one code point at a time.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Decodes the sequence at text[i] into cp and returns its length; 0 when the bytes there
// are not a well-formed sequence (cut short, overlong, a surrogate or beyond U+10FFFF).
size_t DecodeUtf8(std::string_view text, size_t i, char32_t& cp);
void AppendUtf8(std::string& out, char32_t cp);
