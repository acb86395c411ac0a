// Activation stamps stored in the settings file.
#pragma once

#include "engine/mods_handler.h"

// Gives mod a new activation stamp and stores it under its name in section "MODS".
// Throws EFileError when the settings file cannot be written (the record keeps its stamp).
void StampMod(TModsHandler& handler, ModsRec& mod);
