// Zero-length files in a mod that are instructions, not content: a removal marker
// ("x.cfg-remove" takes the game's x.cfg away) and a conflict marker ("x.conflict").
#pragma once

#include <string>

#include "support/file_info.h"

// The path a removal marker names; empty when the file is not one.
std::string RemovalTarget(const TExtFileInfo& file);
bool IsConflictMarker(const TExtFileInfo& file);
// Whether a file of this name is a marker when it is empty: only such a file's size
// decides what it is.
bool HasMarkerName(const std::string& name);
