// Conditions of If and While: primitive tests (comparisons, "contains",
// logical tests, truth letters) joined by .NOT., .AND. and .OR. and grouped
// by parentheses. The text is reduced in place: each evaluated piece becomes
// one truth letter until a single letter is left.
#pragma once

#include <string_view>

namespace qm {

class Installer;

// The condition text (unexpanded, as it stands in the statement) evaluated
// to true or false. A malformed condition is reported (116, 43, 199) on the
// current line; when the reporter returns, the condition is false.
bool EvaluateCondition(Installer& installer, std::string_view condition);

// One primitive test: a truth letter, a "contains" test or a comparison.
bool EvaluatePrimitive(Installer& installer, std::string_view text);

// A drive letter, "=" and a class word (FLOPPY360, FLOPPY120, FLOPPY720,
// FLOPPY144, FIXED, UNKNOWN), blanks allowed around the "=".
bool DriveClassMatches(Installer& installer, std::string_view text);

}  // namespace qm
