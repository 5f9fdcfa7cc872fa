#include <windows.h>

#include <shellapi.h>

#include <filesystem>

#include "base/texte_windows.h"
#include "browser/processus.h"

namespace ludavia::browser {

using base::utf16;

namespace {

// Quotes one argument so that the child's command-line parser gives it back unchanged:
// backslashes are doubled only where they precede a quote.
std::wstring citer(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
    return argument;
  std::wstring cite = L"\"";
  std::size_t barres = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++barres;
      continue;
    }
    cite.append(c == L'"' ? barres * 2 + 1 : barres, L'\\');
    barres = 0;
    cite += c;
  }
  cite.append(barres * 2, L'\\');
  cite += L'"';
  return cite;
}

}  // namespace

bool demarrer_processus(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return false;
  std::wstring ligne;
  for (const auto& argument : arguments) {
    if (!ligne.empty()) ligne += L' ';
    ligne += citer(utf16(argument));
  }
  // An absolute program is started as named; only a bare name is searched for.
  const std::wstring programme = utf16(arguments.front());
  const bool absolu = std::filesystem::path(programme).is_absolute();

  STARTUPINFOW demarrage{};
  demarrage.cb = sizeof demarrage;
  PROCESS_INFORMATION processus{};
  // No handle is inherited, and the child has no console of ours: it lives on its own.
  if (!CreateProcessW(absolu ? programme.c_str() : nullptr, ligne.data(), nullptr, nullptr, FALSE,
                      DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP | CREATE_UNICODE_ENVIRONMENT,
                      nullptr, nullptr, &demarrage, &processus))
    return false;
  CloseHandle(processus.hThread);
  CloseHandle(processus.hProcess);
  return true;
}

bool ouvrir_navigateur_defaut(const std::string& url) {
  const auto resultat = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", utf16(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  return resultat > 32;
}

}  // namespace ludavia::browser
