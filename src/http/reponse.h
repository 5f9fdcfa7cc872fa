#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

// An answer built whole in memory: status, headers in the order they are sent, body.
namespace ludavia::http {

struct Reponse {
  unsigned statut = 200;
  std::vector<std::pair<std::string, std::string>> entetes;
  std::string corps;
};

// The server's short HTML error page naming the status, without any CORS header.
Reponse reponse_erreur(unsigned statut);

// The standard reason phrase of a status ("Not Found").
std::string raison(unsigned statut);

// The value of a Date header ("Tue, 15 Dec 2026 04:09:05 GMT"), whatever the locale.
std::string date_http(std::chrono::system_clock::time_point instant);

// The whole answer as sent on the wire: HTTP/1.0 status line, Date, the headers, the body.
std::string serialiser(const Reponse& reponse, std::chrono::system_clock::time_point instant);

}  // namespace ludavia::http
