#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A deliberately raw HTTP client: it sends exactly the bytes it is given and reads until the
// server closes, so tests see status lines, header order and "closed without an answer".
namespace ludavia::test {

struct ReponseBrute {
  bool recue = false;  // false when the server closed without sending anything
  std::string ligne_statut;
  unsigned statut = 0;
  std::vector<std::pair<std::string, std::string>> entetes;
  std::string corps;

  std::optional<std::string> entete(std::string_view nom) const;
  std::vector<std::string> noms_entetes() const;
};

// Connects to 127.0.0.1:port, sends `octets`, and returns everything received until the
// server closes the connection (or `delai` passes). With `fin_envoi`, our side of the
// connection is shut after sending, as a client that gives up does.
std::string echanger(std::uint16_t port, std::string_view octets,
                     std::chrono::milliseconds delai = std::chrono::seconds(10),
                     bool fin_envoi = false);

ReponseBrute analyser(const std::string& brut);

// A well-formed request: request line, Host 127.0.0.1, the given headers, and the body with its
// Content-Length when there is one.
std::string construire(std::string_view methode, std::string_view cible,
                       const std::vector<std::pair<std::string, std::string>>& entetes = {},
                       std::optional<std::string_view> corps = std::nullopt);

ReponseBrute envoyer(std::uint16_t port, std::string_view methode, std::string_view cible,
                     const std::vector<std::pair<std::string, std::string>>& entetes = {},
                     std::optional<std::string_view> corps = std::nullopt);

// True once something accepts connections on 127.0.0.1:port, false after `delai`.
bool attendre_port(std::uint16_t port, std::chrono::milliseconds delai);

// True when 127.0.0.1:port can be bound (nothing listens there).
bool port_libre(std::uint16_t port);

}  // namespace ludavia::test
