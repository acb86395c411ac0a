// A mod's update flags: the options dialog and their place in the settings file.
#include "engine/mods_handler.h"
#include "engine/settings_names.h"
#include "support/errors.h"
#include "support/ini_file.h"
#include "support/prompts.h"

int32_t TModsHandler::ModOptions(const std::string& fn, int x, int y) {
  ModIndex = FindMod(fn);
  if (ModIndex < 0) return -1;
  ModsRec& mod = AllMods[ModIndex];
  // The dialog offers links only where they work; when that cannot be found out (a
  // probe file cannot be made) they are not offered.
  bool links = false;
  try {
    links = HardLinksAvail;
  } catch (const EFileError&) {
    links = false;
  }
  const uint32_t result = UpdateOptionsDialog(mod.Flags, links, x, y);
  if ((result & ModFlag::DialogOk) == 0) return -1;
  mod.Flags = result & ~ModFlag::DialogOk;
  return 1;
}

int32_t TModsHandler::ModOptSave(const std::string& fn) {
  ModIndex = FindMod(fn);
  if (ModIndex < 0) return 1;
  const ModsRec& mod = AllMods[ModIndex];
  TIniFile ini(SettingsFile);
  // Only flags that differ from the default are stored.
  if (mod.Flags == DefaultFlags) {
    ini.DeleteKey(Settings::UpdateFlagsSection, mod.Name);
  } else {
    ini.WriteInteger(Settings::UpdateFlagsSection, mod.Name, static_cast<int32_t>(mod.Flags));
  }
  ini.Release();
  return 1;
}
