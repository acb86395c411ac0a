// Values fixed when the program starts.
#pragma once

#include <string>

class TLOGBOOK;

extern TLOGBOOK* LogBook;     // the one log book
extern std::string StartDir;  // the working directory at start, with a trailing delimiter
extern std::string TempDir;   // the temporary-files folder, without a trailing delimiter

// Creates LogBook and fixes StartDir and TempDir; FinishSupport releases them.
void StartSupport();
void FinishSupport();
