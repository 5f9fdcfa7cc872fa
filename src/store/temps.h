#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace ludavia::store {

// Where the current time comes from: the system clock, or a clock that tests set.
using Horloge = std::function<std::chrono::system_clock::time_point()>;

// The one text form of stored times: UTC with the offset written out and microseconds,
// "2026-12-15T04:09:05.123456+00:00", the fraction left out when it is zero. Text order is
// time order.
std::string texte_utc(std::chrono::system_clock::time_point instant);

}  // namespace ludavia::store
