/*
 * Builds the text of HTTP answers: the HTML error page, reason phrases, Date values, and the full
 * wire form. serialiser joins them by writing the status line (via raison), a Date line (via
 * date_http), the headers in their stored order, a blank line, then the body as is.
 */
#include "http/reponse.h"

#include <boost/beast/http/status.hpp>
#include <cstdio>
#include <ctime>

namespace ludavia::http {

std::string raison(unsigned statut) {
  return std::string(
      boost::beast::http::obsolete_reason(boost::beast::http::int_to_status(statut)));
}

Reponse reponse_erreur(unsigned statut) {
  // For 404 this gives "Erreur 404 — Not Found", used in both the title and the heading. The dash
  // takes three bytes in UTF-8, and Content-Length counts bytes through size().
  const std::string titre = "Erreur " + std::to_string(statut) + " — " + raison(statut);
  Reponse r;
  r.statut = statut;
  r.corps = "<!DOCTYPE html>\n<html lang=\"fr\">\n<head><meta charset=\"utf-8\"><title>" + titre +
            "</title></head>\n<body><h1>" + titre + "</h1></body>\n</html>\n";
  r.entetes = {{"Content-Type", "text/html; charset=utf-8"},
               {"Content-Length", std::to_string(r.corps.size())}};
  return r;
}

std::string date_http(std::chrono::system_clock::time_point instant) {
  static constexpr const char* JOURS[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* MOIS[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t t = std::chrono::system_clock::to_time_t(instant);
  // Both calls convert to UTC, not local time. Their argument orders differ between Windows and
  // POSIX.
  std::tm tm{};
#ifdef _WIN32
  gmtime_s(&tm, &t);
#else
  gmtime_r(&t, &tm);
#endif
  // The usual result has 29 characters, like "Tue, 15 Dec 2026 04:09:05 GMT". snprintf cuts off
  // anything longer than the buffer.
  char tampon[40];
  std::snprintf(tampon, sizeof tampon, "%s, %02d %s %04d %02d:%02d:%02d GMT", JOURS[tm.tm_wday],
                tm.tm_mday, MOIS[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return tampon;
}

std::string serialiser(const Reponse& reponse, std::chrono::system_clock::time_point instant) {
  std::string sortie = "HTTP/1.0 " + std::to_string(reponse.statut) + " " + raison(reponse.statut) +
                       "\r\nDate: " + date_http(instant) + "\r\n";
  // Header names and values are copied exactly as stored.
  for (const auto& [nom, valeur] : reponse.entetes) sortie += nom + ": " + valeur + "\r\n";
  sortie += "\r\n";
  sortie += reponse.corps;
  return sortie;
}

}  // namespace ludavia::http
