/*
 * Builds the text of --help and of "help COMMAND" from a static table of help entries, each
 * holding a command's synopsis forms, their one-line summaries and a details text. CliUsage walks
 * CommandNames(), so the command table sets the order of the usage list, with "help" last. For
 * each name it prints the entry's forms through UsageLine, which lines the summaries up at one
 * column. CommandHelpText first checks the name against that same list, then prints the entry's
 * forms as "Usage:" lines followed by its details. Entries are found by exact name, so their order
 * in the table does not matter, and a command with no entry still appears as a bare line.
 */
#include "cli/command_help.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "cli/commands.h"

namespace {

// Holds only pointers to string literals, so entries own no memory and copying one is cheap.
struct HelpEntry {
  const char* name;
  // The command's forms, each a synopsis and a summary for the usage list (a summary
  // may hold line ends; continuation lines are indented there).
  std::vector<std::pair<const char*, const char*>> forms;
  const char* details;  // the rest of "help COMMAND": what it does, its flags
};

// The function-local static is built once, on the first call, and lives until the program ends, so
// the HelpEntry pointers that FindEntry hands out stay valid.
const std::vector<HelpEntry>& HelpEntries() {
  static const std::vector<HelpEntry> entries = {
      {"list",
       {{"list [--active | --available] [--json]", "the available and the activated mods"}},
       "Without a flag: the line \"Available Mods\" then \"Activated Mods\", each followed by\n"
       "one name per line, indented by two spaces. With --active or --available: the bare\n"
       "names of that list, one per line. Available mods are sorted alphabetically, ignoring\n"
       "case; activated mods are listed in stacking order, the earliest activation first.\n"
       "\n"
       "  --active      only the activated mods\n"
       "  --available   only the available mods\n"
       "  --json        {\"available\": [...], \"active\": [...]}, only the list asked for\n"
       "                with --active or --available\n"},
      {"status",
       {{"status [--json]",
         "the folders, the active mods and their files,\nand any interrupted operation"}},
       "Prints the game folder, the mods folder, the active mods in stacking order with the\n"
       "number of files each placed (and game files each removed), and whether an operation\n"
       "had been interrupted. Every command finishes or undoes an interrupted operation\n"
       "before it starts; status reports the steps recovery took, or \"none\".\n"
       "\n"
       "  --json   one JSON object: game_folder, mods_folder, mods, active (name, files,\n"
       "           removed), recovery (the recovery lines, or null)\n"},
      {"conflicts",
       {{"conflicts [MOD] [--json]", "which files of which active mods override which"}},
       "For each active mod that overrides files of mods activated before it: the mod it\n"
       "overrides and the files, as paths in the game folder. With MOD: only what involves\n"
       "MOD; for a mod that is not active, what it would override if it were activated.\n"
       "A file another mod placed and this one removes is marked \"(removed)\".\n"
       "\n"
       "  --json   {\"conflicts\": [{\"mod\", \"active\", \"overrides\", \"files\", "
       "\"removed\"}]}\n"},
      {"info",
       {{"info MOD", "the mod's description"}},
       "Prints the mod's description (documentation/info.jsgme in the mod folder), as the\n"
       "window shows it when the mouse rests on the mod.\n"},
      {"create",
       {{"create NAME", "make a new, empty mod folder"}},
       "Makes a new, empty mod folder in the mods folder. Surrounding blanks are trimmed;\n"
       "the characters < > | \" \\ / : * ? = are refused. A mod of that name (in any letter\n"
       "case) that exists already is left alone, and the exit status is 1.\n"},
      {"activate",
       {{"activate [--dry-run] MOD...", "activate, in the order given"}},
       "Activates the mods in the order given, as the window's \">\" does: their files go\n"
       "into the game folder and every game file they replace goes to the backup folder.\n"
       "When a mod would override files of active mods, those files are listed and the\n"
       "question \"Activate \"MOD\" anyway?\" is asked. A declined mod stays inactive and\n"
       "the next one is activated; the exit status is then 1.\n"
       "\n"
       "  --dry-run   list what each activation would change, and change nothing\n"},
      {"deactivate",
       {{"deactivate [--dry-run] MOD...", "deactivate, in the order given"}},
       "Deactivates the mods in the order given, as the window's \"<\" does: the mod's files\n"
       "leave the game folder and every file they replaced comes back. A mod that a later\n"
       "activation overrode cannot go before that one (exit status 1); the others go on.\n"
       "\n"
       "  --dry-run   list what each deactivation would change, and change nothing\n"},
      {"deactivate-all",
       {{"deactivate-all", "deactivate every mod, after a question"}},
       "Deactivates every active mod, latest first, after the question \"Deactivate ALL\n"
       "Mods?\".\n"},
      {"update",
       {{"update [--dry-run] MOD...", "update, in the order given"}},
       "Updates the mods in the order given, as the window's \"><\" does: changes made in the\n"
       "game folder go back into the mod, as its update flags say (see options). The mod\n"
       "then counts as the latest activation.\n"
       "\n"
       "  --dry-run   list what each update would change, and change nothing\n"},
      {"update-all",
       {{"update-all", "update every active mod, oldest first"}},
       "Updates every active mod, the earliest activation first, as the window's switch /U\n"
       "does.\n"},
      {"options",
       {{"options MOD [FLAGS]",
         "print the mod's update flags, or store FLAGS\n(decimal or 0x hex, at most 0xFF)"}},
       "Prints the mod's update flags, or stores FLAGS first. The bits are those of the\n"
       "window's Mod Updating dialog: 0x01 Update Newer Files, 0x02 Update Changed Files,\n"
       "0x04 Add Newer Files, 0x08 Remove Deleted Files, 0x10 Include Directories, 0x20 Add\n"
       "All Files, 0x40 Use Hard Links, 0x80 Delete Backup Files.\n"},
      {"group",
       {{"group list", "the group names"},
        {"group show NAME", "the group's members, in stored order"},
        {"group save NAME", "store the activated mods as group NAME"},
        {"group load NAME", "deactivate all, then activate the group"},
        {"group add NAME", "activate the group's mods in addition"},
        {"group unload NAME", "deactivate the group's mods"},
        {"group update NAME", "update the group's mods"},
        {"group delete NAME", "delete the group"}},
       "Groups are named lists of mods, stored in the mods folder's settings. \"=\" in a\n"
       "group name is stored as \"-\", so both name the same group. Saving with no active\n"
       "mod removes the group. load, add and update ask before going on without a member\n"
       "that is no longer in the mods folder.\n"},
      {"rename",
       {{"rename OLD NEW", "rename an inactive mod"}},
       "Renames the folder of a mod that is not active; its update flags and its places in\n"
       "groups go with it.\n"},
      {"delete",
       {{"delete MOD", "delete an inactive mod's folder for good, after a question"}},
       "Deletes the folder of a mod that is not active, with everything in it, after the\n"
       "question \"Delete Mod \"MOD\" ???\".\n"},
      {"install",
       {{"install PATH [--name NAME]", "add a mod from an archive or a folder"}},
       "Adds the archive (zip, 7z, rar, tar and its compressions) or folder at PATH as a new\n"
       "mod, named NAME or after the archive without its extension. The mod's folder is\n"
       "found inside it; unsafe entries are skipped with a log line. Exit 2 for a missing\n"
       "or unreadable PATH or a bad name, 1 for a name that is taken or a refused archive.\n"},
      {"help",
       {{"help [COMMAND]", "this text, or the help of one command"}},
       "Prints the usage, or the help of COMMAND; \"korvane-cli COMMAND --help\" does the\n"
       "same.\n"},
  };
  return entries;
}

// Linear search with an exact, case-sensitive match; the first entry with the name wins. nullptr
// means the command has no help of its own, and both callers fall back to a bare line.
const HelpEntry* FindEntry(const std::string& name) {
  for (const HelpEntry& entry : HelpEntries()) {
    if (name == entry.name) return &entry;
  }
  return nullptr;
}

// "  synopsis   summary", the summary at column 34, its continuation lines too.
std::string UsageLine(const std::string& synopsis, const std::string& summary) {
  // The column counts from the start of the line, including the two leading blanks; kOptions is
  // aligned by hand and does not follow this constant.
  constexpr size_t kColumn = 34;
  std::string line = "  " + synopsis;
  // Empty summary: the command has no help entry, so only its name is printed, with no padding.
  if (summary.empty()) return line + '\n';
  // The +1 keeps at least one blank before the summary. "  list [--active | --available] [--json]"
  // is 40 characters, so its summary starts on the next line after 34 blanks. "  info MOD" is 10
  // characters and is padded out to 34.
  if (line.size() + 1 > kColumn) {
    line += '\n';
    line += std::string(kColumn, ' ');
  } else {
    // Pads with blanks up to the column; the line is never shorter than 2 characters, so this only
    // grows it.
    line.resize(kColumn, ' ');
  }
  // Every line end inside a summary is followed by 34 blanks, so the continuation lines of
  // status's or options's summaries start under the first one.
  for (char c : summary) {
    line += c;
    if (c == '\n') line += std::string(kColumn, ' ');
  }
  return line + '\n';
}

// Printed verbatim after the usage lines; the column of its descriptions is set by hand in the
// literal.
const char* const kOptions = R"(Options
  -C, --game DIR     the game folder (default: the current directory)
  --mods NAME        when the mods folder is missing, create NAME under the game folder
                     and use it
  -y, --yes          answer OK to every question
  -n, --no           answer Cancel to every question (the default when standard input
                     is not a terminal)
  -q, --quiet        do not print the log lines
  --log-file FILE    also append every log line, time-stamped, to FILE
  -h, --help         this text; after a command, that command's help
  --version          the version
)";

}  // namespace

// The order of the usage list comes from CommandNames(), not from HelpEntries(), so a new command
// shows up here even before it has a help entry.
std::string CliUsage() {
  std::string text =
      "Usage: korvane-cli [OPTIONS] COMMAND [ARGS...]\n"
      "       korvane-cli help COMMAND\n\n";
  text += kOptions;
  text += "\nCommands\n";
  for (const std::string& name : CommandNames()) {
    const HelpEntry* entry = FindEntry(name);
    if (entry == nullptr) {
      // Without a help entry, only the bare command name is listed.
      text += UsageLine(name, "");
      continue;
    }
    // Commands with several forms get one line per form; group gives eight.
    for (const auto& [synopsis, summary] : entry->forms) text += UsageLine(synopsis, summary);
  }
  text +=
      "\nExit status: 0 done (also when there was nothing to do), 1 refused or cancelled,\n"
      "2 bad input, 3 a file error ended the operation.\n";
  return text;
}

// Returns false, with text left unchanged, for a name that is not in CommandNames(); "help" is in
// that list, so it gets its own entry.
bool CommandHelpText(const std::string& command, std::string& text) {
  const std::vector<std::string> names = CommandNames();
  // The name check runs against the command list rather than the help table, so a real command
  // without an entry still returns true.
  if (std::find(names.begin(), names.end(), command) == names.end()) return false;
  const HelpEntry* entry = FindEntry(command);
  if (entry == nullptr) {
    // Fallback for a listed command that has no help entry: a generic synopsis and a pointer to
    // the full usage.
    text = "Usage: korvane-cli [OPTIONS] " + command +
           " ...\n\nkorvane-cli --help lists every command.\n";
    return true;
  }
  // Cleared because every line below is appended.
  text.clear();
  for (size_t i = 0; i < entry->forms.size(); ++i) {
    // "Usage: " is seven characters, so the seven blanks on later forms line up their synopses
    // under the first; group prints one Usage line and seven indented ones.
    text += (i == 0 ? "Usage: " : "       ");
    text += std::string("korvane-cli [OPTIONS] ") + entry->forms[i].first + '\n';
  }
  text += '\n';
  // Each details text ends with a line end, so the leading "\n" of the closing line leaves one
  // blank line before it.
  text += entry->details;
  text += "\nkorvane-cli --help lists the options of every command.\n";
  return true;
}
