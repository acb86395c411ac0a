// The handler's life: construction, binding to a game folder and its mods folder, and
// release of the records.
#include "engine/conflict_index.h"
#include "engine/log_ops.h"
#include "engine/mods_handler.h"
#include "engine/settings_names.h"
#include "support/file_utils.h"
#include "support/ini_file.h"
#include "support/os.h"
#include "support/paths.h"

std::string ModsIniFile;
std::string DocFolder;

// The log sink is the front end's: a handler made beside another one leaves it alone.
TModsHandler::TModsHandler() : KeptConflicts(std::make_shared<KeptConflictIndex>()) {
  LastNowUTC = 0;
}

TModsHandler::~TModsHandler() { FreeInstLogs(); }

void TModsHandler::FreeInstLogs() {
  // Logs read again may sit where the old ones were: a fingerprint could not tell them apart.
  KeptConflicts->Drop();
  for (ModsRec& mod : AllMods) TStringList().swap(mod.InstLog);
  AllMods.clear();
}

namespace {

// Creates one of the mods folder's own folders, hidden so that listings do not see it.
// A failure is not reported here; the operations that need the folder fail on their own.
void MakeHiddenFolder(const std::string& path) {
  if (DirectoryExists(path)) return;
  ForceDirectories(path);
  ChangeFileAttr(ExcludeTrailingPathDelimiter(path), FileAttr::Hidden, true);
}

}  // namespace

int32_t TModsHandler::Init(const std::string& rPath, const std::string& mPath) {
  RootPath = rPath;
  const std::string gameDir = IncludeTrailingPathDelimiter(rPath);

  std::string modsPath = mPath;
  {
    TIniFile gameIni(gameDir + Settings::FileName);
    if (!modsPath.empty()) {
      gameIni.WriteString(Settings::ModsFolderSection, Settings::ModsFolderKey, modsPath);
    } else {
      modsPath = gameIni.ReadString(Settings::ModsFolderSection, Settings::ModsFolderKey,
                                    Settings::DefaultModsFolder);
    }
    gameIni.Release();
  }
  if (ExtractFileDrive(modsPath).empty()) modsPath = gameDir + modsPath;

  ActivePath = RootPath;
  SourceRoot = IncludeTrailingPathDelimiter(modsPath);
  BackupPath = SourceRoot + Settings::BackupFolder + PathDelim;
  SettingsFile = SourceRoot + Settings::FileName;
  ModsIniFile = SettingsFile;
  ModsLogPath = SourceRoot + Settings::InstallLogsFolder + PathDelim;

  if (!DirectoryExists(ExcludeTrailingPathDelimiter(SourceRoot))) return -1;

  MakeHiddenFolder(BackupPath);
  MakeHiddenFolder(ModsLogPath);

  const int32_t result = ScanSource();
  HardLinksAvail.Rebind(SourceRoot, ActivePath);
  return result;
}

HardLinkProbe::operator bool() const {
  if (state_ == State::Unknown) state_ = HardLinksWork(source_, target_) ? State::Yes : State::No;
  return state_ == State::Yes;
}

void HardLinkProbe::Rebind(const std::string& sourceFolder, const std::string& targetFolder) {
  source_ = sourceFolder;
  target_ = targetFolder;
  state_ = State::Unknown;
}

int32_t CreateModsFolder(TModsHandler& handler, const std::string& gameDir, const std::string& name,
                         std::string& why) {
  why.clear();
  const std::string game = IncludeTrailingPathDelimiter(gameDir);
  OsError error;
  if (!ForceDirectories(game + name + PathDelim, &error)) {
    why = "Cannot create the folder \"" + game + name + "\": " + error.Message() + ".";
    return -1;
  }
  // The default name is not stored, so the game's settings stay as they were...
  if (SameTextAscii(name, Settings::DefaultModsFolder)) {
    const int32_t found = handler.Init(game, "");
    // ...unless they name another folder that is missing: then the folder just made must
    // be named there, or the user would be asked again and again.
    if (found >= 0) return found;
  }
  const int32_t found = handler.Init(game, name);
  if (found < 0) {
    why = "The mods folder \"" + ExcludeTrailingPathDelimiter(handler.SourceRoot) +
          "\" does not exist and could not be made.";
  }
  return found;
}
