/*
 * Converts UTF-8 text into the UTF-16 wide strings that Windows calls take, sizing the result
 * before filling it.
 */
#pragma once

// Windows speaks UTF-16; the program speaks UTF-8.
#include <windows.h>

#include <string>
#include <string_view>

namespace ludavia::base {

inline std::wstring utf16(std::string_view texte) {
  if (texte.empty()) return {};
  // Called without a buffer, this only returns how many UTF-16 units the conversion needs.
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, texte.data(), static_cast<int>(texte.size()), nullptr, 0);
  std::wstring large(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, texte.data(), static_cast<int>(texte.size()), large.data(), n);
  return large;
}

}  // namespace ludavia::base
