/*
 * Gives the same three answers through Win32 calls, working in wide strings so non-ASCII paths
 * come through intact. Each returns an empty value when the system cannot tell.
 */
#include <windows.h>

#include <shlobj.h>

#include <string>
#include <system_error>

#include "base/chemins_systeme.h"

namespace ludavia::base {

std::filesystem::path dossier_executable() {
  // 32768 wide characters is the longest extended-length path. A result that fills the whole
  // buffer means truncation and is treated as unknown.
  std::wstring chemin(32768, L'\0');
  const DWORD n = GetModuleFileNameW(nullptr, chemin.data(), static_cast<DWORD>(chemin.size()));
  if (n == 0 || n >= chemin.size()) return {};
  chemin.resize(n);
  std::error_code ec;
  const auto resolu = std::filesystem::canonical(chemin, ec);
  // When canonical fails, the unresolved path is still used, so only a failed module lookup gives
  // an empty result.
  return (ec ? std::filesystem::path(chemin) : resolu).parent_path();
}

std::filesystem::path dossier_maison() {
  PWSTR chemin = nullptr;
  std::filesystem::path maison;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Profile, 0, nullptr, &chemin))) maison = chemin;
  // The buffer is freed even on failure, and CoTaskMemFree accepts null.
  CoTaskMemFree(chemin);
  return maison;
}

std::optional<std::filesystem::path> variable_env(const char* nom) {
  // The name is widened byte by byte, so only ASCII names come through unchanged.
  const std::wstring large(nom, nom + std::char_traits<char>::length(nom));
  // The error code is cleared first, so a stale code cannot be mistaken for the reason a zero
  // result is returned.
  SetLastError(ERROR_SUCCESS);
  const DWORD taille = GetEnvironmentVariableW(large.c_str(), nullptr, 0);
  // Zero means either that the variable is missing or that it is set to the empty text.
  // GetLastError tells the two apart.
  if (taille == 0) {
    if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::filesystem::path{};  // set to the empty text
  }
  // taille counts the terminating NUL. The second call returns the length without it, and the
  // resize drops it.
  std::wstring valeur(taille, L'\0');
  const DWORD n = GetEnvironmentVariableW(large.c_str(), valeur.data(), taille);
  valeur.resize(n);
  return std::filesystem::path(valeur);
}

}  // namespace ludavia::base
