// File, folder, shell and switch utilities below the engine. They know nothing of mods
// and do not report; the engine's logged primitives add the reporting.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/file_info.h"
#include "support/os.h"

// Settings and attributes -----------------------------------------------------------
// Sets (set=true) or clears the bits in the low 16 bits of the attributes. 0 on success,
// else the platform error code.
int ChangeFileAttr(const std::string& path, uint32_t bits, bool set);

// Temporary and unique names ----------------------------------------------------------
// Creates a new, empty file named "~" + a unique part in folder (TempDir when empty) and
// returns its full path. Throws EFileError with the system's text on failure.
std::string MakeTempFile(const std::string& folder);
// A unique name of a file that does not exist in folder (made and deleted again).
std::string UniqueFileName(const std::string& folder);
// True when a hard link from targetFolder to a file in sourceFolder can be made. The probe
// files are temporary files of this process (TempNameBeside of LinkProbeName), so that
// what a killed or failed probe leaves is known for what it is and can be removed.
bool HardLinksWork(const std::string& sourceFolder, const std::string& targetFolder);
constexpr const char* LinkProbeName = "korvane-link-probe";

// Files ---------------------------------------------------------------------------------
// True when no file is at path afterwards, else false with the reason in why when given.
bool DeleteIfExists(const std::string& path, OsError* why = nullptr);
bool FileExists(const std::string& path);       // a file (not a folder)
bool DirectoryExists(const std::string& path);  // a folder, or a link to one
bool PathExists(const std::string& path);       // either
// Fills info for one path; info.Name is empty when the path does not exist.
void GetExtFileInfo(const std::string& path, TExtFileInfo& info);
// Copies source to target keeping the last-write time. False when overwrite is false and
// the target exists, when both name the same file (A-Z folded) or the source is missing.
// Throws EFileError "Cannot open file \"%s\". %s" / "Cannot create file \"%s\". %s".
bool CopyFileKeepTime(const std::string& source, const std::string& target, bool overwrite);
// Moves a file; across file systems a copy that keeps the time, then a delete. False
// on failure, with the reason in why when given (EEXIST: the target exists and overwrite
// is false; EINVAL: both name the same file).
bool MoveFileAny(const std::string& source, const std::string& target, bool overwrite,
                 OsError* why = nullptr);
bool MakeHardLink(const std::string& linkPath, const std::string& existing, OsError* why = nullptr);
// The last-write time as a local date-time value (0 when it cannot be read) and setting
// it from one.
double GetFileModTime(const std::string& path);
bool SetFileModTime(const std::string& path, double localTime);

// Folders -------------------------------------------------------------------------------
bool DirIsEmpty(const std::string& folder);  // hidden entries count; missing = empty;
                                             // a file in its place is not empty
// Creates the folder with all missing parents; true when it exists afterwards, else
// false with the reason in why when given.
bool ForceDirectories(const std::string& path, OsError* why = nullptr);
std::string GetTempFolder();

// Shell ---------------------------------------------------------------------------------
// Deletes a file or a folder with everything in it, silently and for good. Symbolic links
// inside are removed, never followed. True when the path is gone.
bool ShellDelete(const std::string& path, OsError* why = nullptr);  // why: the first failure
// Moves a file or folder (across file systems: copy, then delete). True on success.
bool ShellMove(const std::string& source, const std::string& target);
// Opens the path in the desktop's file browser; surrounding double quotes are dropped.
void ExploreFolder(const std::string& path);

// Text and switches ---------------------------------------------------------------------
// 1-based position of the first character of text found in chars; -1 when none.
int FirstCharOf(const std::string& text, const std::string& chars);
// True when an argument starts with "-" or "/" and its second character is letter
// (case ignored). The arguments are those given to SetProgramArgs.
bool HasSwitch(char letter);
void SetProgramArgs(std::vector<std::string> args);  // without the program name
