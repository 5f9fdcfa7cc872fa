#pragma once

#include <cstdint>

// Requests from a second start of the program to the one already serving on this machine.
namespace ludavia::http {

// Asks the program serving on 127.0.0.1:`port` to show itself (POST /api/premier-plan). True
// when it answered that it did; false when nothing answered within two seconds, or not as the
// program would.
bool demander_premier_plan(std::uint16_t port);

}  // namespace ludavia::http
