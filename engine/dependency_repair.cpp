// Dependency lists of active mods that could never be satisfied are repaired at every
// scan, so that no mod is refused deactivation for ever: a mod named in its own list, and
// two active mods that each must go before the other. A name of a mod that is gone still
// blocks, as it always has: only a deactivation takes a name out.
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/install_log.h"
#include "engine/log_ops.h"
#include "engine/mods_handler.h"
#include "engine/ownership.h"
#include "engine/quoting.h"
#include "support/file_utils.h"
#include "support/ini_file.h"
#include "support/paths.h"

namespace {

// "A""B" -> A, B (each name quoted, inner quotes doubled, one after the other).
std::vector<std::string> SplitQuoted(const std::string& deps) {
  std::vector<std::string> names;
  size_t i = 0;
  while (i < deps.size()) {
    if (deps[i] != '"') {
      ++i;
      continue;
    }
    std::string name;
    ++i;
    while (i < deps.size()) {
      if (deps[i] == '"') {
        if (i + 1 < deps.size() && deps[i + 1] == '"') {
          name += '"';
          i += 2;
          continue;
        }
        ++i;
        break;
      }
      name += deps[i++];
    }
    names.push_back(name);
  }
  return names;
}

// Whether later really stacks over earlier: a path both logs list whose backup for later
// holds the file earlier placed there.
bool Overrides(const TModsHandler& handler, const ModsRec& later, const ModsRec& earlier) {
  std::unordered_set<std::string> paths;
  std::string path;
  for (const std::string& line : earlier.InstLog) {
    if (ClassifyLogLine(line, path) == LogLineKind::Plain) paths.insert(FoldCase(path));
  }
  for (const std::string& line : later.InstLog) {
    if (ClassifyLogLine(line, path) != LogLineKind::Plain || paths.count(FoldCase(path)) == 0) {
      continue;
    }
    if (IsSafeRelativePath(path) &&
        IsPlacedFile(handler.BackupPath + path + "." + later.Name, earlier.SourceFP + path)) {
      return true;
    }
  }
  return false;
}

}  // namespace

void RepairDependencies(TModsHandler& handler, TIniFile& ini) {
  std::unordered_map<std::string, const ModsRec*> byName;
  for (const ModsRec& mod : handler.AllMods) byName[mod.Name] = &mod;

  std::unordered_map<std::string, std::vector<std::string>> kept;
  // Only an active mod's list can refuse a deactivation; the others stay as stored.
  for (const ModsRec& mod : handler.AllMods) {
    if (mod.Deps.empty() || !mod.Active()) continue;
    std::vector<std::string>& names = kept[mod.Name];
    for (const std::string& name : SplitQuoted(mod.Deps)) {
      if (name == mod.Name) {
        SendLog("Dependency dropped: " + mod.Name + " on itself");
      } else {
        names.push_back(name);
      }
    }
  }
  // A cycle of two: keep only the direction the backups bear out. When both or neither
  // do, the mod activated later goes first, as the stacking order says.
  for (auto& [name, names] : kept) {
    for (auto it = names.begin(); it != names.end();) {
      const auto back = kept.find(*it);
      const bool mutual = back != kept.end() && std::find(back->second.begin(), back->second.end(),
                                                          name) != back->second.end();
      if (!mutual) {
        ++it;
        continue;
      }
      const ModsRec& self = *byName[name];
      const ModsRec& other = *byName[*it];
      const bool selfUnder = Overrides(handler, other, self);
      const bool otherUnder = Overrides(handler, self, other);
      const bool keep = selfUnder != otherUnder ? selfUnder : other.Status > self.Status;
      if (keep) {
        ++it;
      } else {
        SendLog("Dependency dropped: " + name + " on " + *it + ", a cycle");
        it = names.erase(it);
      }
    }
  }

  for (ModsRec& mod : handler.AllMods) {
    const auto found = kept.find(mod.Name);
    if (found == kept.end()) continue;
    std::string deps;
    for (const std::string& name : found->second) deps += QuoteName(name);
    if (deps == mod.Deps) continue;
    mod.Deps = deps;
    if (deps.empty()) {
      ini.DeleteKey("DEPENDANCIES", mod.Name);
    } else {
      ini.WriteString("DEPENDANCIES", mod.Name, deps);
    }
  }
}
