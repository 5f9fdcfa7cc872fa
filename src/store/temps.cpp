/*
 * Turns a system-clock instant into the stored UTC text, truncated to whole microseconds so that
 * the fraction never needs more than six digits.
 */
#include "store/temps.h"

#include <cstdio>

namespace ludavia::store {

std::string texte_utc(std::chrono::system_clock::time_point instant) {
  using namespace std::chrono;
  const auto us = floor<microseconds>(instant);
  // floor rounds toward the past, so for instants before the epoch the time of day stays between 0
  // and 24 hours.
  const auto jour = floor<days>(us);
  const year_month_day date{jour};
  const hh_mm_ss heure{us - jour};
  char tampon[48];
  int n = std::snprintf(tampon, sizeof tampon, "%04d-%02u-%02uT%02d:%02d:%02d",
                        static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                        static_cast<unsigned>(date.day()), static_cast<int>(heure.hours().count()),
                        static_cast<int>(heure.minutes().count()),
                        static_cast<int>(heure.seconds().count()));
  // A zero fraction prints nothing: 04:09:05.000000 gives "04:09:05+00:00".
  if (const auto fraction = heure.subseconds().count(); fraction != 0)
    n += std::snprintf(tampon + n, sizeof tampon - n, ".%06lld", static_cast<long long>(fraction));
  std::snprintf(tampon + n, sizeof tampon - n, "+00:00");
  return tampon;
}

}  // namespace ludavia::store
