// The scan of the mods folder into AllMods, the activation order and the two mod lists.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "engine/command_journal.h"
#include "engine/install_log.h"
#include "engine/listing.h"
#include "engine/log_ops.h"
#include "engine/mods_handler.h"
#include "engine/settings_names.h"
#include "support/errors.h"
#include "support/ini_file.h"
#include "support/os.h"
#include "support/paths.h"
#include "support/prompts.h"
#include "support/text_codec.h"

namespace {

// A mod's description: info.jsgme in its documentation folder, read as ANSI text, its
// lines joined by CR LF.
std::string ReadHint(const std::string& fileName) {
  std::string bytes;
  if (!Os().ReadFile(fileName, bytes).ok()) return std::string();
  std::string hint;
  for (const std::string& line : SplitLines(AnsiToUtf8(bytes))) {
    hint += "\r\n";
    hint += line;
  }
  return hint.size() >= 2 ? hint.substr(2) : std::string();
}

// A mod's name is its key in the settings file, whose reader trims blanks and drops
// lines that start with ";". A mod named so could never be found there: it would look
// inactive while its files sit in the game folder.
bool StorableAsKey(const std::string& name) {
  if (name.empty() || name.front() == ';') return false;
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  return !blank(name.front()) && !blank(name.back());
}

}  // namespace

int32_t TModsHandler::ScanSource() {
  // The scan reads every stamp from the settings file: the ones that wait go there first.
  StoreWaitingStamps(*this);
  // DocFolderName still holds the value of the previous scan here, so the first scan after
  // start-up lists a mod folder of that name and later scans leave it out.
  // Taken before anything is read: a change made meanwhile by another program makes the
  // next operation read the mods folder again.
  const std::string state = ModsFolderState(*this);
  TExtFileInfoArr folders;
  ListDirs(SourceRoot, false, false, folders, DocFolderName);

  FreeInstLogs();
  AllMods.reserve(folders.size());

  TIniFile ini(SettingsFile);
  BakExt = ini.ReadString(Settings::OptionsSection, Settings::BackupMaskKey, "*.bak");
  DocFolderName = ini.ReadString(Settings::OptionsSection, Settings::DocFolderKey, "documentation");
  DocFolder = DocFolderName;
  DefaultFlags = static_cast<uint32_t>(ini.ReadInteger(Settings::OptionsSection, Settings::DefaultFlagsKey, 0));

  // Settings keys match without regard to case, and Windows holds one folder where this
  // disk may hold "ModA" and "moda": only one of them can be a mod. The one the settings
  // name exactly is kept, else the first in name order.
  std::unordered_set<std::string> storedKeys;
  for (const std::string& key : ini.ReadSection(Settings::ModsSection)) storedKeys.insert(key);
  std::unordered_map<std::string, std::string> keeper;  // folded name -> the name kept
  for (const TExtFileInfo& folder : folders) {
    const std::string& name = folder.Name;
    if (name == Settings::InstallLogsFolder || name == Settings::BackupFolder) continue;
    auto [it, fresh] = keeper.emplace(FoldCase(name), name);
    if (fresh) continue;
    const bool newStored = storedKeys.count(name) != 0;
    const bool oldStored = storedKeys.count(it->second) != 0;
    if (newStored != oldStored ? newStored : name < it->second) it->second = name;
  }

  for (const TExtFileInfo& folder : folders) {
    const std::string& name = folder.Name;
    if (name == Settings::InstallLogsFolder || name == Settings::BackupFolder) continue;
    if (!StorableAsKey(name)) {
      SendLog("Skipped unusable name: " + SourceRoot + name);
      continue;
    }
    if (keeper[FoldCase(name)] != name) {
      SendLog("Skipped, same name as another mod but for letter case: " + SourceRoot + name);
      continue;
    }

    ModsRec mod;
    mod.Name = name;
    mod.SourceFP = SourceRoot + name + PathDelim;
    mod.LogFile = InstallLogFile(*this, name);
    try {
      mod.InstLog = LoadInstallLog(mod.LogFile);
    } catch (const EFileError& error) {
      // One damaged log stops nothing but the work on its own mod.
      mod.Attention = error.what();
      SendLog("Needs attention: " + name + ": " + mod.Attention);
    }
    mod.Hint = ReadHint(mod.SourceFP + DocFolderName + PathDelim + "info.jsgme");
    // The window shows the hint over the mod's name: the reason is seen there first.
    if (!mod.Attention.empty()) {
      mod.Hint = "Needs attention: " + mod.Attention + (mod.Hint.empty() ? "" : "\r\n" + mod.Hint);
    }
    mod.Status = static_cast<uint32_t>(ini.ReadInteger(Settings::ModsSection, name, -1));
    mod.Flags = static_cast<uint32_t>(
        ini.ReadInteger(Settings::UpdateFlagsSection, name, static_cast<int32_t>(DefaultFlags)));
    mod.Deps = ini.ReadString(Settings::DependenciesSection, name, "");
    if (!mod.Deps.empty() && mod.Deps.front() != '"') mod.Deps = '"' + mod.Deps + '"';
    AllMods.push_back(std::move(mod));
  }

  RepairDependencies(*this, ini);
  ini.Release();
  Sort();
  // A normalising write of the scan's own makes the next operation look once more.
  SeenState = state;
  return static_cast<int32_t>(AllMods.size());
}

void TModsHandler::Sort() {
  // Active records are ordered by descending stamp among the slots active records hold;
  // inactive records keep their slots.
  const size_t count = AllMods.size();
  for (size_t i = 0; i + 1 < count; ++i) {
    if (!AllMods[i].Active()) continue;
    for (size_t j = count - 1; j > i; --j) {
      if (AllMods[j].Active() && AllMods[j].Status > AllMods[i].Status) {
        std::swap(AllMods[i], AllMods[j]);
      }
    }
  }
}

int32_t TModsHandler::FillLists(TStringList& avail, TStringList& active) const {
  avail.clear();
  active.clear();
  for (size_t i = AllMods.size(); i-- > 0;) {
    const ModsRec& mod = AllMods[i];
    (mod.Active() ? active : avail).push_back(mod.Name);
  }
  return static_cast<int32_t>(AllMods.size());
}

bool MayWorkOn(const ModsRec& mod) {
  if (mod.Attention.empty()) return true;
  ErrorBox(mod.Name + " needs attention, nothing was done: " + mod.Attention);
  return false;
}

int32_t TModsHandler::FindMod(const std::string& name) const {
  for (size_t i = 0; i < AllMods.size(); ++i) {
    if (AllMods[i].Name == name) return static_cast<int32_t>(i);
  }
  return -1;
}

std::string TModsHandler::ModHint(const std::string& fn) const {
  const int32_t index = FindMod(fn);
  return index < 0 ? std::string() : AllMods[index].Hint;
}

bool TModsHandler::JSGME_Used() const {
  // Stamps below 1000 were written by JSGME; ours are Unix seconds.
  uint32_t lowest = ModInactive;
  bool any = false;
  for (const ModsRec& mod : AllMods) {
    if (!mod.Active()) continue;
    any = true;
    lowest = std::min(lowest, mod.Status);
  }
  return any && lowest < 1000;
}
