// Fuzzes the settings-file reader and writer (TIniFile). The input: the file's bytes,
// then (where FuzzedDataProvider ends the first string) writes and deletes through the API.
//
// Properties:
//  - Reading refuses only damage: it throws EFileError naming the file exactly when the
//    text holds a NUL, and the file is left as it was.
//  - Integers read as the text spells them (decimal, or "0x" hexadecimal taken as 32 bits).
//  - In memory, a value reads back as written (line breaks and NUL stored as blanks) and
//    an integer as its low 32 bits.
//  - Round trip: what is read and written back reads the same. The file written after
//    reading reads as the same text, in the encoding Release reports; when every write
//    used names and values the format can hold (see Holdable), every lookup of the
//    second reading answers as the first did; and writing the second reading gives the
//    same bytes again.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "support/errors.h"
#include "support/ini_file.h"
#include "support/text_codec.h"

namespace {

const std::string kFile = "/fuzz/game/JSGME.INI";
const std::string kMissing = "\x01missing";

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string Stored(std::string text) {
  for (char& c : text) {
    if (c == '\r' || c == '\n' || c == '\0') c = ' ';
  }
  return text;
}

std::string StoredKey(std::string key) {
  for (char& c : key) {
    if (c == '=') c = '>';
  }
  return Stored(std::move(key));
}

bool Trimmed(const std::string& text) {
  return text.empty() || (!IsBlank(text.front()) && !IsBlank(text.back()));
}

// Names and values the file can hold: the reader trims blanks around lines, names and
// values, drops lines that start with ";", takes "[...]" for a section, and stores only
// UTF-8 byte for byte in every encoding.
bool Holdable(const std::string& section, const std::string& key, const std::string& value) {
  const std::string s = Stored(section);
  const std::string k = StoredKey(key);
  const std::string v = Stored(value);
  if (!IsValidUtf8(s) || !IsValidUtf8(k) || !IsValidUtf8(v)) return false;
  if (!Trimmed(s) || !Trimmed(k) || !Trimmed(v)) return false;
  if (!k.empty() && k.front() == ';') return false;
  const std::string line = k + "=" + v;
  return !(line.front() == '[' && line.back() == ']');
}

// The integer a settings text spells, worked out digit by digit.
bool SpelledInteger(const std::string& text, int32_t& value) {
  if (text.size() >= 3 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    uint64_t result = 0;
    for (size_t i = 2; i < text.size(); ++i) {
      const char c = text[i];
      int digit;
      if (c >= '0' && c <= '9') {
        digit = c - '0';
      } else if (c >= 'a' && c <= 'f') {
        digit = c - 'a' + 10;
      } else if (c >= 'A' && c <= 'F') {
        digit = c - 'A' + 10;
      } else {
        return false;
      }
      result = result * 16 + static_cast<uint64_t>(digit);
      if (result > 0xFFFFFFFFu) return false;
    }
    value = static_cast<int32_t>(static_cast<uint32_t>(result));
    return true;
  }
  size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) i = 1;
  if (i == text.size()) return false;
  int64_t result = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    result = result * 10 + (text[i] - '0');
    if (result > (int64_t{1} << 31)) return false;
  }
  if (negative) result = -result;
  if (result > INT32_MAX) return false;
  value = static_cast<int32_t>(result);
  return true;
}

void CheckIntegers(const TIniFile& ini) {
  for (const std::string& section : ini.ReadSections()) {
    for (const std::string& key : ini.ReadSection(section)) {
      const std::string text = ini.ReadString(section, key, kMissing);
      int32_t expected = 0;
      int32_t parsed = 0;
      const bool spelled = SpelledInteger(text, expected);
      FUZZ_CHECK(ParseIniInteger(text, parsed) == spelled);
      if (spelled) FUZZ_CHECK(parsed == expected);
    }
  }
}

std::unique_ptr<TIniFile> Read(MemoryOs& os, bool& refused) {
  const std::string bytes = os.files.at(kFile);
  TextEncoding encoding;
  const bool damaged = DecodeText(bytes, encoding).find('\0') != std::string::npos;
  refused = false;
  try {
    auto ini = std::make_unique<TIniFile>(kFile);
    FUZZ_CHECK(!damaged);
    FUZZ_CHECK(ini->Encoding() == encoding);
    return ini;
  } catch (const EFileError& error) {
    FUZZ_CHECK(damaged);
    FUZZ_CHECK(std::string(error.what()).find(kFile) != std::string::npos);
    FUZZ_CHECK(os.files.at(kFile) == bytes);
    refused = true;
    return nullptr;
  }
}

std::string PickName(FuzzedDataProvider& in, const std::vector<std::string>& known) {
  if (!known.empty() && in.ConsumeBool()) {
    return known[in.ConsumeIntegralInRange<size_t>(0, known.size() - 1)];
  }
  return in.ConsumeRandomLengthString(24);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryOs& os = FreshMemoryOs();
  FuzzedDataProvider in(data, size);
  os.files[kFile] = in.ConsumeRandomLengthString(size);

  bool refused = false;
  std::unique_ptr<TIniFile> ini = Read(os, refused);
  if (refused) return 0;
  CheckIntegers(*ini);

  bool holdable = true;
  std::vector<std::pair<std::string, std::string>> touched;
  for (int op = 0; op < 16 && in.remaining_bytes() > 0; ++op) {
    const std::vector<std::string> sections = ini->ReadSections();
    const std::string section = PickName(in, sections);
    const std::string key = PickName(in, ini->ReadSection(section));
    touched.emplace_back(section, key);
    switch (in.ConsumeIntegralInRange(0, 3)) {
      case 0: {
        const std::string value = in.ConsumeRandomLengthString(48);
        ini->WriteString(section, key, value);
        FUZZ_CHECK(ini->ReadString(section, key, kMissing) == Stored(value));
        FUZZ_CHECK(ini->ValueExists(section, key));
        holdable = holdable && Holdable(section, key, value);
        break;
      }
      case 1: {
        const auto value = in.ConsumeIntegral<int64_t>();
        ini->WriteInteger(section, key, value);
        FUZZ_CHECK(ini->ReadInteger(section, key, 0) ==
                   static_cast<int32_t>(static_cast<uint32_t>(value)));
        holdable = holdable && Holdable(section, key, "0");
        break;
      }
      case 2: {
        const bool value = in.ConsumeBool();
        ini->WriteBool(section, key, value);
        FUZZ_CHECK(ini->ReadBool(section, key, !value) == value);
        holdable = holdable && Holdable(section, key, "0");
        break;
      }
      default:
        ini->DeleteKey(section, key);
        break;
    }
  }

  const std::string text = ini->Text();
  ini->Release();
  const std::string written = os.files.at(kFile);
  std::unique_ptr<TIniFile> again = Read(os, refused);
  FUZZ_CHECK(!refused);
  FUZZ_CHECK(again->Encoding() == ini->Encoding());
  CheckIntegers(*again);
  const std::string textAgain = again->Text();
  if (holdable) {
    FUZZ_CHECK(textAgain == text);
    FUZZ_CHECK(again->ReadSections() == ini->ReadSections());
    for (const std::string& section : ini->ReadSections()) {
      FUZZ_CHECK(again->ReadSection(section) == ini->ReadSection(section));
    }
    for (const auto& [section, key] : touched) {
      FUZZ_CHECK(again->ReadString(section, key, kMissing) ==
                 ini->ReadString(section, key, kMissing));
    }
  }
  again->Release();
  FUZZ_CHECK(os.files.at(kFile) == written || !holdable);

  // The second reading is the normal form: reading and writing it changes nothing.
  std::unique_ptr<TIniFile> third = Read(os, refused);
  FUZZ_CHECK(!refused);
  FUZZ_CHECK(third->Text() == textAgain);
  const std::string secondWrite = os.files.at(kFile);
  third->Release();
  FUZZ_CHECK(os.files.at(kFile) == secondWrite);
  return 0;
}
