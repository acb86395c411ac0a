// A group's value in the settings file: its member names, each in double quotes with inner
// quotes doubled, joined by commas. Values edited by hand are read leniently (unquoted
// names, blanks, a missing closing quote), the way comma texts have always been read.
#pragma once

#include <string>
#include <vector>

// The members of a group value, in order; empty members are kept.
std::vector<std::string> ParseGroupValue(const std::string& value);

// The value for a member list: quoted names joined by ",".
std::string FormatGroupValue(const std::vector<std::string>& members);

// Replaces the first member of value that reads as oldName by newName, quoted, and leaves
// every other byte of value as it was. False (value unchanged) when no member is oldName.
bool ReplaceGroupMember(std::string& value, const std::string& oldName, const std::string& newName);
