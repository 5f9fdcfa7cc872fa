#pragma once

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/document.h"

// The client of the shared contest server: one request, one list of contests, or an ErreurAPI
// whose French message is shown to the user as it is.
namespace ludavia::server_client {

class ErreurAPI : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Sets the HTTP library up; once, at start, before any thread may call the client.
void initialiser_api_client();

// The request address: the base URL without its trailing "/", then
// /app/concours?depuis_jours=N&limite=N&cle=KEY.
std::string adresse_concours(std::string_view serveur_url, std::string_view api_key,
                             std::int64_t depuis_jours, std::int64_t limite);

// The key percent-encoded byte by byte: ASCII letters, digits, "-._~" and "/" stay; every other
// byte becomes %XX (upper case), so a space gives %20.
std::string encoder_cle(std::string_view cle);

// The contests of the last `depuis_jours` days, in the server's order (a JSON array of objects).
// Every failure is an ErreurAPI. `delai` bounds each network wait: connecting, then each wait
// for data.
Document concours_du_jour(std::string_view serveur_url, std::string_view api_key = "",
                          std::int64_t depuis_jours = 3, std::int64_t limite = 1000,
                          std::chrono::milliseconds delai = std::chrono::seconds(15));

}  // namespace ludavia::server_client
