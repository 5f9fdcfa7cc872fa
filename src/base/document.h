#pragma once

#include <nlohmann/json.hpp>

namespace ludavia {

// Records are JSON documents that keep the order of their members: a contest, the configuration,
// a triage row, a dashboard row, the same on the wire, in the file and between functions.
using Document = nlohmann::ordered_json;

}  // namespace ludavia
