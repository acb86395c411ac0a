// Values fixed once when the program starts.
#include "support/start_values.h"

#include "support/log_book.h"
#include "support/os.h"
#include "support/paths.h"

TLOGBOOK* LogBook = nullptr;
std::string StartDir;
std::string TempDir;

void StartSupport() {
  if (LogBook == nullptr) LogBook = new TLOGBOOK();
  StartDir = IncludeTrailingPathDelimiter(Os().CurrentDir());
  std::string temp = Os().TempFolder();
  // The root folder keeps its delimiter: without it the name would be empty.
  TempDir = temp.size() > 1 ? ExcludeTrailingPathDelimiter(temp) : temp;
}

void FinishSupport() {
  delete LogBook;
  LogBook = nullptr;
  StartDir.clear();
  TempDir.clear();
}
