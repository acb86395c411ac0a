// Names stored in settings values are enclosed in double quotes, inner quotes doubled.
#pragma once

#include <string>

std::string QuoteName(const std::string& name);
