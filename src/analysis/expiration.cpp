/*
 * Decides whether a contest's end date has passed. lire_jour_ou_mois reads a one- or two-digit
 * field, and lire_date chains day, slash, month, slash and four digits of year into a checked
 * calendar date. est_expire then compares that date with today's, taken from aujourdhui_local.
 */
#include "analysis/expiration.h"

#include <ctime>
#include <optional>
#include <string_view>

namespace ludavia::analysis {

namespace {

bool chiffre(char c) { return c >= '0' && c <= '9'; }

// Reads "1", "01", " 1" (a space only before a lone digit) and, with `espace` false, the same
// without the space form; advances `texte` past what it read.
std::optional<unsigned> lire_jour_ou_mois(std::string_view& texte, bool espace) {
  // A space and a digit is tried first and only for the day: " 5/03/2024" gives day 5.
  if (espace && texte.size() >= 2 && texte[0] == ' ' && texte[1] >= '1' && texte[1] <= '9') {
    const unsigned v = static_cast<unsigned>(texte[1] - '0');
    texte.remove_prefix(2);
    return v;
  }
  // Two digits are taken before one: "12" reads as 12, and "00" passes here but fails date.ok()
  // later.
  if (texte.size() >= 2 && chiffre(texte[0]) && chiffre(texte[1])) {
    const unsigned v = static_cast<unsigned>((texte[0] - '0') * 10 + (texte[1] - '0'));
    texte.remove_prefix(2);
    return v;
  }
  if (!texte.empty() && texte[0] >= '1' && texte[0] <= '9') {
    const unsigned v = static_cast<unsigned>(texte[0] - '0');
    texte.remove_prefix(1);
    return v;
  }
  return std::nullopt;
}

std::optional<std::chrono::year_month_day> lire_date(std::string_view texte) {
  const auto jour = lire_jour_ou_mois(texte, true);
  if (!jour || !texte.starts_with('/')) return std::nullopt;
  texte.remove_prefix(1);
  const auto mois = lire_jour_ou_mois(texte, false);
  if (!mois || !texte.starts_with('/')) return std::nullopt;
  texte.remove_prefix(1);
  // Exactly four characters, so "24" or "2024 " fails.
  if (texte.size() != 4) return std::nullopt;
  int annee = 0;
  for (char c : texte) {
    if (!chiffre(c)) return std::nullopt;
    annee = annee * 10 + (c - '0');
  }
  const std::chrono::year_month_day date{std::chrono::year{annee}, std::chrono::month{*mois},
                                         std::chrono::day{*jour}};
  // Year 0000 is refused. date.ok() refuses impossible days, so 29/02/2023 gives no date.
  if (annee < 1 || !date.ok()) return std::nullopt;
  return date;
}

}  // namespace

std::chrono::year_month_day aujourdhui_local() {
  const std::time_t maintenant = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &maintenant);
#else
  localtime_r(&maintenant, &local);
#endif
  // tm_year counts from 1900 and tm_mon from 0.
  return std::chrono::year_month_day{std::chrono::year{local.tm_year + 1900},
                                     std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
                                     std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
}

bool est_expire(const Document& concours, std::chrono::year_month_day aujourdhui) {
  if (!concours.is_object()) return false;
  const auto it = concours.find("date_fin");
  if (it == concours.end() || !it->is_string()) return false;
  const auto date = lire_date(it->get_ref<const std::string&>());
  // Strictly before: a contest ending today is still open.
  return date && std::chrono::sys_days{*date} < std::chrono::sys_days{aujourdhui};
}

}  // namespace ludavia::analysis
