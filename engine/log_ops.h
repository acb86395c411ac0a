// The logged primitives: each performs one file or folder operation and reports one line
// through the log sink.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "support/os.h"

using TLogProc = std::function<void(const std::string&)>;
extern TLogProc LogProc;  // the log sink; empty for none

void SendLog(const std::string& line);

bool LogCopyFile(const std::string& src, const std::string& dst, bool overwrite);
// These log "FAIL " and the line with the system's reason when the step fails, and give
// that reason in why when asked.
void LogDeleteFile(const std::string& path, OsError* why = nullptr);
bool LogLinkFile(const std::string& existing, const std::string& newName, OsError* why = nullptr);
bool LogMoveFile(const std::string& src, const std::string& dst, bool overwrite,
                 OsError* why = nullptr);
bool LogCreateDir(const std::string& path, OsError* why = nullptr);
bool LogRemoveDir(const std::string& path, bool force, OsError* why = nullptr);
// Removes path when it is an empty folder, with one call (rmdir is its own check), and
// logs it; anything else (a folder that holds something, a file, nothing) stays, unlogged.
bool LogRemoveIfEmptyDir(const std::string& path);

// why: the reason a move it made failed.
bool SyncFile(const std::string& src, const std::string& dst, uint32_t flags,
              OsError* why = nullptr);
void DeleteTree(const std::string& path, bool deleteFiles);

// Asks for a folder name through the prompts seam; empty on Cancel or an empty entry.
// Refuses the ten characters < > | " \ / : * ? = with "Non valid characters: " + them.
void GetValidName(const std::string& caption, const std::string& prompt,
                  const std::string& defaultValue, std::string& name);
