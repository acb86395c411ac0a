// The journal of the operations of one command. Each operation begins by writing its
// journal durably and ends by removing it (journal.h). In a command that activates many
// mods, storing each mod's activation stamp in the settings file as it finishes would cost
// two fsyncs a mod and rewrite a file that grows with the mods: under an operation scope
// the stamps wait for the command's end instead. Until they are stored, the journal on
// disk stays and lists them ("done" lines), so that a run killed meanwhile stores them in
// its recovery. Their install logs are written without a flush when short, their lines
// kept in the journal meanwhile: a command's logs are flushed together, a few at a time,
// instead of with two flushes a mod; recovery writes any the power cut lost again.
#pragma once

#include "engine/journal.h"
#include "engine/mods_handler.h"

// Begins an operation of handler: BeginJournal, with the stamps that wait listed. Any
// operation but an activation stores them first. The journal kept for them may be
// replaced; any other journal is refused, as BeginJournal does.
void BeginOperation(TModsHandler& handler, Journal& journal);

// Ends the operation: removes its journal, or keeps it while stamps wait.
void EndOperation(TModsHandler& handler);

// After an activation: stores the stamps that wait when they are many, and flushes the
// logs that wait when they are long, so that a long command's journal stays short.
// Throws as StoreWaitingStamps does.
void StoreStampsIfMany(TModsHandler& handler);

// The last steps of an activation: saves mod's install log and gives mod a new activation
// stamp. Both are durable at once (StampMod), or, while the handler defers stamps, the
// stamp is stored at the command's end and a short log is flushed with the others later.
void SaveLogAndStamp(TModsHandler& handler, ModsRec& mod);

// Makes the install logs that wait durable; the journal written next leaves their lines
// out. Throws EFileError when one cannot be flushed; they then still wait.
void FlushWaitingLogs(TModsHandler& handler);

// Flushes the logs that wait, stores the stamps that wait in the settings file, durably,
// then removes the journal kept for them; between two operations only (an activation's
// journal would go with it). Throws EFileError when a log cannot be flushed or the
// settings file cannot be written; the stamps then still wait and the journal stays.
void StoreWaitingStamps(TModsHandler& handler);
