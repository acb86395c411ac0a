/*
 * Builds override pairs (an upper mod over a lower one, with the paths involved) in one of two
 * ways: by replaying the active mods' install logs in activation order, or from an activation
 * preview. ActiveOverrides records, per case-folded path, the mods that have placed it so far, and
 * pairs each later mod listing that path against each of them. ConflictsOf chooses between the two
 * ways by whether the mod is active.
 */
#include "engine/conflict_report.h"

#include <algorithm>
#include <unordered_map>

#include "engine/install_log.h"
#include "engine/previews.h"
#include "support/paths.h"

namespace {

// Pairs are found by their ordered names; the first call for a pair creates it with empty lists,
// which fixes its upperActive.
ModOverride& PairOf(std::vector<ModOverride>& pairs, const std::string& upper,
                    const std::string& lower, bool upperActive) {
  for (ModOverride& pair : pairs) {
    if (pair.upper == upper && pair.lower == lower) return pair;
  }
  pairs.push_back({upper, lower, upperActive, {}, {}});
  return pairs.back();
}

void AddOnce(std::vector<std::string>& list, const std::string& item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

}  // namespace

std::vector<ModOverride> ActiveOverrides(const TModsHandler& handler) {
  std::vector<const ModsRec*> active;
  for (const ModsRec& mod : handler.AllMods) {
    if (mod.Active()) active.push_back(&mod);
  }
  // Ascending Status is taken as activation order, and ties keep AllMods order.
  std::stable_sort(active.begin(), active.end(),
                   [](const ModsRec* a, const ModsRec* b) { return a->Status < b->Status; });
  std::vector<ModOverride> pairs;
  std::unordered_map<std::string, std::vector<std::string>> owners;  // folded path -> mods
  for (const ModsRec* mod : active) {
    // A mod's placements join owners only after its whole log is read, so it is checked only
    // against mods before it. For example, if A and then B both place x.esp, reading B finds A and
    // gives the pair (B, A).
    std::vector<std::string> placed;
    std::string path;
    for (const std::string& line : mod->InstLog) {
      const LogLineKind kind = ClassifyLogLine(line, path);
      // Removal markers report what they took from earlier owners, but they never make the mod an
      // owner.
      if (kind != LogLineKind::Plain && kind != LogLineKind::RemFile) continue;
      const std::string folded = FoldCase(path);
      const auto earlier = owners.find(folded);
      if (earlier != owners.end()) {
        for (const std::string& lower : earlier->second) {
          if (lower == mod->Name) continue;
          ModOverride& pair = PairOf(pairs, mod->Name, lower, true);
          AddOnce(kind == LogLineKind::Plain ? pair.files : pair.removed, ToBackslashes(path));
        }
      }
      if (kind == LogLineKind::Plain) placed.push_back(folded);
    }
    for (const std::string& folded : placed) AddOnce(owners[folded], mod->Name);
  }
  return pairs;
}

std::vector<ModOverride> WouldOverride(const TModsHandler& handler, const std::string& name) {
  std::vector<ModOverride> pairs;
  for (const PlannedChange& change : PreviewActivation(handler, name).changes) {
    // Override and Marker changes count as replaced files and RemoveGameFile as removed ones;
    // other kinds are skipped.
    const bool file = change.kind == PlannedKind::Override || change.kind == PlannedKind::Marker;
    if (!file && change.kind != PlannedKind::RemoveGameFile) continue;
    for (const std::string& lower : change.owners) {
      ModOverride& pair = PairOf(pairs, name, lower, false);
      AddOnce(file ? pair.files : pair.removed, ToBackslashes(change.rel));
    }
  }
  return pairs;
}

std::vector<ModOverride> ConflictsOf(const TModsHandler& handler, const std::string& name) {
  const int32_t index = handler.FindMod(name);
  if (index < 0) return {};
  if (!handler.AllMods[static_cast<size_t>(index)].Active()) return WouldOverride(handler, name);
  std::vector<ModOverride> pairs = ActiveOverrides(handler);
  std::erase_if(pairs,
                [&](const ModOverride& pair) { return pair.upper != name && pair.lower != name; });
  return pairs;
}
