#pragma once

#include <nlohmann/json.hpp>

// A triage list of 1 000 contests for the benchmarks, made up and always the same: titles, prize
// texts with and without amounts (thousands separated by a narrow no-break space, a no-break
// space or a plain space), accents and typographic apostrophes, social actions, on-site prizes,
// listings of one prize by several directories, and organiser pages on various domains.
namespace ludavia::bench {

inline constexpr int NOMBRE = 1000;

const nlohmann::ordered_json& liste();

}  // namespace ludavia::bench
