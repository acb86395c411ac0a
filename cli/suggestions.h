// "Did you mean": known names close to a mistyped one.
#pragma once

#include <string>
#include <vector>

// The known names nearest to typed: the same but for letter case, or a few edits away
// (a letter added, dropped, changed, or two neighbours swapped; one edit for names of up
// to three characters, two up to eight, three beyond). The nearest ones only, at most
// three, in the order of known; none when nothing is near.
std::vector<std::string> SimilarNames(const std::string& typed,
                                      const std::vector<std::string>& known);

// "; did you mean \"A\"?" or "; did you mean \"A\" or \"B\"?", or empty when nothing is near.
std::string DidYouMean(const std::string& typed, const std::vector<std::string>& known);
