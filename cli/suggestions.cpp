/*
 * Finds known names close to a mistyped one. SimilarNames folds case on both sides and skips names
 * whose length alone differs by more than AllowedEdits. It keeps the names at the smallest edit
 * distance found. DidYouMean turns them into the tail of a sentence.
 */
#include "cli/suggestions.h"

#include <algorithm>
#include <climits>

#include "support/paths.h"

namespace {

// Optimal string alignment distance: insertions, deletions, substitutions and swaps of
// two neighbours, the typing slips that are worth a suggestion.
size_t EditDistance(const std::string& a, const std::string& b) {
  const size_t n = a.size();
  const size_t m = b.size();
  std::vector<std::vector<size_t>> d(n + 1, std::vector<size_t>(m + 1, 0));
  for (size_t i = 0; i <= n; ++i) d[i][0] = i;
  for (size_t j = 0; j <= m; ++j) d[0][j] = j;
  for (size_t i = 1; i <= n; ++i) {
    for (size_t j = 1; j <= m; ++j) {
      const size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      // Takes the cheapest of a deletion, an insertion, or a match or substitution. A swap of
      // neighbours is then tried as one edit, so "mdo" to "mod" costs 1, not 2.
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[n][m];
}

size_t AllowedEdits(const std::string& typed) {
  if (typed.size() <= 3) return 1;
  return typed.size() <= 8 ? 2 : 3;
}

}  // namespace

std::vector<std::string> SimilarNames(const std::string& typed,
                                      const std::vector<std::string>& known) {
  const std::string folded = FoldCase(typed);
  const size_t allowed = AllowedEdits(folded);
  size_t best = SIZE_MAX;
  std::vector<std::string> nearest;
  for (const std::string& name : known) {
    // An exact match is not a suggestion, but a name that differs only in case is one, at distance
    // 0.
    if (name == typed) continue;
    const std::string other = FoldCase(name);
    // Cheap bound first: the lengths alone can rule a name out.
    const size_t gap =
        other.size() > folded.size() ? other.size() - folded.size() : folded.size() - other.size();
    if (gap > allowed) continue;
    const size_t distance = EditDistance(folded, other);
    if (distance > allowed || distance > best) continue;
    // A closer name drops all the earlier ones, while a name at equal distance is added to them.
    if (distance < best) nearest.clear();
    best = distance;
    if (std::find(nearest.begin(), nearest.end(), name) == nearest.end()) nearest.push_back(name);
  }
  if (nearest.size() > 3) nearest.resize(3);
  return nearest;
}

std::string DidYouMean(const std::string& typed, const std::vector<std::string>& known) {
  const std::vector<std::string> nearest = SimilarNames(typed, known);
  if (nearest.empty()) return std::string();
  std::string text = "; did you mean ";
  for (size_t i = 0; i < nearest.size(); ++i) {
    // Sets the separators: two names give "A" or "B", and three give "A", "B" or "C".
    if (i > 0) text += i + 1 == nearest.size() ? " or " : ", ";
    text += "\"" + nearest[i] + "\"";
  }
  return text + "?";
}
