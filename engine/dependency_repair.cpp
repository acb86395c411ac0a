// Dependency lists of active mods that could never be satisfied are repaired at every
// scan, so that no mod is refused deactivation for ever: a mod named in its own list, and
// a cycle of active mods each of which must go before the next. A name of a mod that is gone still
// blocks, as it always has: only a deactivation takes a name out.
#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/install_log.h"
#include "engine/log_ops.h"
#include "engine/mods_handler.h"
#include "engine/ownership.h"
#include "engine/quoting.h"
#include "engine/settings_names.h"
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

// A cycle in the graph of waits (a mod on each mod of its list), as the mods along it,
// each waiting for the next and the last for the first. False when there is none.
bool FindCycle(const std::unordered_map<std::string, std::vector<std::string>>& waits,
               std::vector<std::string>& cycle) {
  enum class Mark { Open, Done };
  std::unordered_map<std::string, Mark> marks;
  std::vector<std::string> trail;
  // Depth first, without recursion: a hand-edited settings file may chain thousands.
  struct Frame {
    const std::string* name;
    size_t next;
  };
  for (const auto& entry : waits) {
    if (marks.count(entry.first) != 0) continue;
    std::vector<Frame> stack{{&entry.first, 0}};
    marks[entry.first] = Mark::Open;
    trail.assign(1, entry.first);
    while (!stack.empty()) {
      Frame& top = stack.back();
      const auto found = waits.find(*top.name);
      if (found == waits.end() || top.next == found->second.size()) {
        marks[*top.name] = Mark::Done;
        stack.pop_back();
        trail.pop_back();
        continue;
      }
      const std::string& next = found->second[top.next++];
      const auto mark = marks.find(next);
      if (mark == marks.end()) {
        if (waits.count(next) == 0) continue;  // waits for nothing: no cycle through it
        marks[next] = Mark::Open;
        trail.push_back(next);
        stack.push_back({&waits.find(next)->first, 0});
      } else if (mark->second == Mark::Open) {
        cycle.assign(std::find(trail.begin(), trail.end(), next), trail.end());
        return true;
      }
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
  // Cycles of any length: one edge of each is dropped, until none is left.
  std::vector<std::string> cycle;
  while (FindCycle(kept, cycle)) {
    size_t drop = 0;
    int64_t bestScore = 0;
    for (size_t i = 0; i < cycle.size(); ++i) {
      const ModsRec& waiting = *byName[cycle[i]];
      const ModsRec& first = *byName[cycle[(i + 1) % cycle.size()]];
      // The edge the backups bear out stays when another will do; else the one most
      // against the stacking order (the mod waited for activated earliest) goes.
      const int64_t score = (Overrides(handler, first, waiting) ? 0 : int64_t{1} << 40) +
                            (int64_t{waiting.Status} - int64_t{first.Status});
      if (i == 0 || score > bestScore) {
        drop = i;
        bestScore = score;
      }
    }
    const std::string& name = cycle[drop];
    const std::string& on = cycle[(drop + 1) % cycle.size()];
    SendLog("Dependency dropped: " + name + " on " + on + ", a cycle");
    std::vector<std::string>& names = kept[name];
    names.erase(std::remove(names.begin(), names.end(), on), names.end());
  }

  for (ModsRec& mod : handler.AllMods) {
    const auto found = kept.find(mod.Name);
    if (found == kept.end()) continue;
    std::string deps;
    for (const std::string& name : found->second) deps += QuoteName(name);
    if (deps == mod.Deps) continue;
    mod.Deps = deps;
    if (deps.empty()) {
      ini.DeleteKey(Settings::DependenciesSection, mod.Name);
    } else {
      ini.WriteString(Settings::DependenciesSection, mod.Name, deps);
    }
  }
}
