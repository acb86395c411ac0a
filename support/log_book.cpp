// The log book opens, appends to and closes its file for every line, so the file is
// complete after each line and other programs can read it at any time.
#include "support/log_book.h"

#include "support/errors.h"
#include "support/os.h"
#include "support/text_codec.h"
#include "support/time_utils.h"

void TLOGBOOK::Open(const std::string& fileName) {
  LoggFile = fileName;
  LogOpen = true;
}

void TLOGBOOK::Close() {
  LoggFile.clear();
  LogOpen = false;
}

void TLOGBOOK::WriteFullLog(const std::string& msg) {
  if (!LogOpen || LoggFile.empty()) return;
  try {
    const std::string line = msg + "\r\n";
    // ANSI like the rest of the file; a line the code page cannot hold keeps its UTF-8
    // bytes rather than losing characters to substitutes.
    TextEncoding used;
    std::string bytes = EncodeText(line, TextEncoding::Ansi, used);
    if (used != TextEncoding::Ansi) bytes = line;
    // A lost log line must never stop the operation that is being logged, and LogOpen
    // stays true so the next line is tried again; the user hears of it once per run of
    // failures (the report itself reaches this file again, and must not loop).
    const OsError error = Os().AppendFile(LoggFile, bytes);
    if (error.ok()) {
      failing_ = false;
    } else {
      LostLine(error.Message());
    }
  } catch (const std::exception& error) {
    LostLine(error.what());
  }
}

void TLOGBOOK::LostLine(const std::string& reason) {
  if (failing_) return;
  failing_ = true;
  ReportLostError("Log file not written: " + LoggFile + ": " + reason);
}

void TLOGBOOK::WriteLog(const std::string& msg) {
  if (!LogOpen) return;
  std::string stamp;
  try {
    stamp = FormatLocalStamp(NowLocal());
  } catch (const std::exception& error) {
    LostLine(error.what());
    return;
  }
  WriteFullLog(stamp + ", " + msg);
}

void TLOGBOOK::Log(const std::string& msg, int level) {
  if (level >= 0 && level <= FLogLevel) WriteLog(msg);
}

void TLOGBOOK::PutLog(int index, const std::string& msg) { Log(msg, index); }

void TLOGBOOK::AddSpecialLog(const std::string& msg, int level) {
  if (level == FLogLevel) WriteFullLog(msg);
}
