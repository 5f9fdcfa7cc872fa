#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>

// Two documents compared as the program needs them equal: by the reader's tests and by the
// fuzzing targets.
namespace ludavia::essais {

// Same values of the same kinds, members in the same order. Integers compare by value whether
// signed or not (nlohmann reads "-0" as a signed zero, and writes no sign for either kind);
// decimals compare bit for bit, so -0.0 differs from 0.0 and NaN is equal to itself.
inline bool identiques(const nlohmann::ordered_json& a, const nlohmann::ordered_json& b) {
  if (a.is_number_integer() && b.is_number_integer()) return a == b;
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case nlohmann::ordered_json::value_t::number_float:
      return std::bit_cast<std::uint64_t>(a.get<double>()) ==
             std::bit_cast<std::uint64_t>(b.get<double>());
    case nlohmann::ordered_json::value_t::array:
      if (a.size() != b.size()) return false;
      for (std::size_t i = 0; i < a.size(); ++i)
        if (!identiques(a[i], b[i])) return false;
      return true;
    case nlohmann::ordered_json::value_t::object: {
      if (a.size() != b.size()) return false;
      for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
        if (i.key() != j.key() || !identiques(*i, *j)) return false;
      return true;
    }
    default:
      return a == b;
  }
}

}  // namespace ludavia::essais
