// Conflicts between mods and the dependency lists that keep stacked mods in order.
#include <algorithm>

#include "engine/conflict_index.h"
#include "engine/mods_handler.h"
#include "engine/quoting.h"
#include "engine/settings_names.h"
#include "support/ini_file.h"
#include "support/paths.h"

namespace {

// ConflictMods is kept sorted without regard to case, like a sorted name list. Names that
// differ only in case are different mods here (their folders are distinct), so both stay.
bool NameBefore(const std::string& a, const std::string& b) {
  // Folded names compare first and exact bytes break ties, so names differing only in case get a
  // fixed order and lower_bound can still land on an exact match.
  const std::string fa = FoldCase(a);
  const std::string fb = FoldCase(b);
  return fa != fb ? fa < fb : a < b;
}

void AddSortedOnce(TStringList& names, const std::string& name) {
  const auto at = std::lower_bound(names.begin(), names.end(), name, NameBefore);
  if (at != names.end() && *at == name) return;
  names.insert(at, name);
}

}  // namespace

// Each mod whose log lists path adds one Conflicts line and adds its name to ConflictMods; the
// result counts mods, not lines.
int32_t TModsHandler::CountConflicts(const std::string& path, const ConflictIndex* index) {
  int32_t count = 0;
  const auto record = [&](size_t k) {
    ++count;
    Conflicts.push_back("Conflict: " + AllMods[k].Name + "\\" + ToBackslashes(path));
    AddSortedOnce(ConflictMods, AllMods[k].Name);
  };

  if (index != nullptr) {
    if (const std::vector<int32_t>* owners = index->Find(path)) {
      // Owners come ascending and once each, so mods are recorded in AllMods order.
      for (int32_t k : *owners) record(static_cast<size_t>(k));
    }
    return count;
  }

  const std::string folded = FoldCase(path);
  for (size_t k = 0; k < AllMods.size(); ++k) {
    for (const std::string& line : AllMods[k].InstLog) {
      // Tagged lines are skipped as in the index, and break stops at a mod's first match so that
      // the mod counts once.
      if (line.find('|') == std::string::npos && FoldCase(line) == folded) {
        record(k);
        break;
      }
    }
  }
  return count;
}

void TModsHandler::AddDependencies(const std::string& fn) {
  TIniFile ini(SettingsFile);
  const std::string quoted = QuoteName(fn);
  // Each mod in ConflictMods gets fn appended, quoted, to its Deps, which is then written back;
  // names with no record are skipped.
  for (const std::string& name : ConflictMods) {
    const int32_t k = FindMod(name);
    if (k < 0) continue;
    AllMods[k].Deps += quoted;
    ini.WriteString(Settings::DependenciesSection, name, AllMods[k].Deps);
  }
  ini.Release();
}

int32_t TModsHandler::DropDependencies(const std::string& fn) {
  TIniFile ini(SettingsFile);
  const std::string quoted = QuoteName(fn);
  int32_t changed = 0;
  for (ModsRec& mod : AllMods) {
    const size_t at = mod.Deps.find(quoted);
    if (at == std::string::npos) continue;
    mod.Deps.erase(at, quoted.size());
    // An emptied list deletes the key instead of storing an empty value, and only the first
    // occurrence is erased in each mod.
    if (mod.Deps.empty()) {
      ini.DeleteKey(Settings::DependenciesSection, mod.Name);
    } else {
      ini.WriteString(Settings::DependenciesSection, mod.Name, mod.Deps);
    }
    ++changed;
  }
  ini.Release();
  return changed;
}
