// The journal of the operations of one command. Each operation begins by writing its
// journal durably and ends by removing it (journal.h). In a command that activates many
// mods, storing each mod's activation stamp in the settings file as it finishes would cost
// two fsyncs a mod and rewrite a file that grows with the mods: under an operation scope
// the stamps wait for the command's end instead. Until they are stored, the journal on
// disk stays and lists them ("done" lines), so that a run killed meanwhile stores them in
// its recovery; the install logs of those mods are on disk already.
#pragma once

#include "engine/journal.h"
#include "engine/mods_handler.h"

// Begins an operation of handler: BeginJournal, with the stamps that wait listed. Any
// operation but an activation stores them first. The journal kept for them may be
// replaced; any other journal is refused, as BeginJournal does.
void BeginOperation(TModsHandler& handler, Journal& journal);

// Ends the operation: removes its journal, or keeps it while stamps wait.
void EndOperation(TModsHandler& handler);

// After an activation: stores the stamps that wait when they are many, so that a long
// command's journal stays short. Throws as StoreWaitingStamps does.
void StoreStampsIfMany(TModsHandler& handler);

// Gives mod a new activation stamp: stored at once (StampMod), or, while the handler
// defers stamps, at the command's end.
void StampActivatedMod(TModsHandler& handler, ModsRec& mod);

// Stores the stamps that wait in the settings file, durably, then removes the journal
// kept for them; between two operations only (an activation's journal would go with it).
// Throws EFileError when the settings file cannot be written; the stamps then still wait
// and the journal stays.
void StoreWaitingStamps(TModsHandler& handler);
