// A small JSON writer for the --json output: one value on one line, strings escaped.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

// text as a JSON string, quotes included. Control characters are escaped; a byte that is
// not part of well-formed UTF-8 becomes U+FFFD, so that the output always parses.
std::string JsonString(std::string_view text);

// Writes one value. Commas and colons are placed by the writer; Key goes before each
// member of an object.
class JsonWriter {
 public:
  explicit JsonWriter(std::ostream& out) : out_(out) {}

  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  JsonWriter& Key(std::string_view key);
  JsonWriter& String(std::string_view text);
  JsonWriter& Number(int64_t value);
  JsonWriter& Bool(bool value);
  JsonWriter& Null();
  JsonWriter& StringArray(const std::vector<std::string>& items);
  // Ends the value with a line end.
  void Finish();

 private:
  void BeforeValue();

  std::ostream& out_;
  std::vector<bool> first_;  // per open object or array: no member written yet
  bool afterKey_ = false;
};
