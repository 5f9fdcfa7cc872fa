#pragma once

#include <chrono>

#include "base/document.h"

namespace ludavia::analysis {

// Today's date in the machine's local time zone.
std::chrono::year_month_day aujourdhui_local();

// True when the contest's date_fin ("JJ/MM/AAAA", day and month of one or two digits, a day
// also as a space and a digit) reads as a real date strictly before `aujourdhui`. A date that
// does not read never closes a contest.
bool est_expire(const Document& concours,
                std::chrono::year_month_day aujourdhui = aujourdhui_local());

}  // namespace ludavia::analysis
