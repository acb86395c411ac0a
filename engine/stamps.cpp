/*
 * Takes a fresh stamp from the handler for the current UTC time, stores it under the mod's name in
 * the "MODS" section, then sets it on the record.
 */
#include "engine/settings_names.h"
#include "engine/stamps.h"

#include "support/ini_file.h"
#include "support/time_utils.h"

void StampMod(TModsHandler& handler, ModsRec& mod) {
  const uint32_t stamp = handler.UniqueNowUTC(NowUTC());
  TIniFile ini(handler.SettingsFile);
  ini.WriteInteger(Settings::ModsSection, mod.Name, static_cast<int32_t>(stamp));
  ini.Release();
  // If writing the settings file throws, this line is never reached, so the record keeps its
  // previous stamp.
  mod.Status = stamp;
}
