// The log book: appends lines to a file chosen by the user, optionally time-stamped,
// filtered by level. The file is opened and closed for every line; a line that cannot be
// written does not stop anything, and the user is told once (ReportLostError).
#pragma once

#include <string>

class TLOGBOOK {
 public:
  TLOGBOOK() = default;

  bool LogOpen = false;
  std::string LoggFile;
  int FLogLevel = 5;

  int LogLevel() const { return FLogLevel; }
  void SetLogLevel(int level) { FLogLevel = level; }

  void Open(const std::string& fileName);
  void Close();
  void WriteFullLog(const std::string& msg);  // plain line
  void WriteLog(const std::string& msg);      // local date and time, ", ", msg
  void Log(const std::string& msg, int level);
  void PutLog(int index, const std::string& msg);
  void AddSpecialLog(const std::string& msg, int level);

 private:
  void LostLine(const std::string& reason);
  bool failing_ = false;  // the last line was not written and the user was told
};
