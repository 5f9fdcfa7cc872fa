#include "client_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <thread>

namespace ludavia::test {

namespace {

sockaddr_in adresse(std::uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

int connecter(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  auto a = adresse(port);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool meme_nom(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

std::optional<std::string> ReponseBrute::entete(std::string_view nom) const {
  for (const auto& [n, v] : entetes)
    if (meme_nom(n, nom)) return v;
  return std::nullopt;
}

std::vector<std::string> ReponseBrute::noms_entetes() const {
  std::vector<std::string> noms;
  for (const auto& e : entetes) noms.push_back(e.first);
  return noms;
}

std::string echanger(std::uint16_t port, std::string_view octets, std::chrono::milliseconds delai,
                     bool fin_envoi) {
  const int fd = connecter(port);
  if (fd < 0) return {};
  for (std::size_t envoye = 0; envoye < octets.size();) {
    const auto n = ::send(fd, octets.data() + envoye, octets.size() - envoye, MSG_NOSIGNAL);
    if (n <= 0) break;
    envoye += static_cast<std::size_t>(n);
  }
  if (fin_envoi) ::shutdown(fd, SHUT_WR);
  std::string recu;
  const auto fin = std::chrono::steady_clock::now() + delai;
  char tampon[65536];
  while (true) {
    const auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(
        fin - std::chrono::steady_clock::now());
    if (reste.count() <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(reste.count())) <= 0) break;
    const auto n = ::recv(fd, tampon, sizeof tampon, 0);
    if (n <= 0) break;  // closed, or reset
    recu.append(tampon, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return recu;
}

ReponseBrute analyser(const std::string& brut) {
  ReponseBrute r;
  const auto fin_tete = brut.find("\r\n\r\n");
  if (brut.empty() || fin_tete == std::string::npos) return r;
  r.recue = true;
  std::string_view tete(brut.data(), fin_tete);
  auto fin_ligne = tete.find("\r\n");
  r.ligne_statut = std::string(tete.substr(0, fin_ligne));
  if (r.ligne_statut.size() >= 12) r.statut = std::stoul(r.ligne_statut.substr(9, 3));
  while (fin_ligne != std::string_view::npos) {
    tete.remove_prefix(fin_ligne + 2);
    fin_ligne = tete.find("\r\n");
    const auto ligne = tete.substr(0, fin_ligne);
    const auto deux_points = ligne.find(": ");
    r.entetes.emplace_back(std::string(ligne.substr(0, deux_points)),
                           std::string(ligne.substr(deux_points + 2)));
  }
  r.corps = brut.substr(fin_tete + 4);
  return r;
}

std::string construire(std::string_view methode, std::string_view cible,
                       const std::vector<std::pair<std::string, std::string>>& entetes,
                       std::optional<std::string_view> corps) {
  std::string req = std::string(methode) + " " + std::string(cible) + " HTTP/1.1\r\n";
  bool hote = false;
  for (const auto& [n, v] : entetes) hote = hote || meme_nom(n, "Host");
  if (!hote) req += "Host: 127.0.0.1\r\n";
  for (const auto& [n, v] : entetes) req += n + ": " + v + "\r\n";
  if (corps) req += "Content-Length: " + std::to_string(corps->size()) + "\r\n";
  req += "\r\n";
  if (corps) req += *corps;
  return req;
}

ReponseBrute envoyer(std::uint16_t port, std::string_view methode, std::string_view cible,
                     const std::vector<std::pair<std::string, std::string>>& entetes,
                     std::optional<std::string_view> corps) {
  return analyser(echanger(port, construire(methode, cible, entetes, corps)));
}

bool attendre_port(std::uint16_t port, std::chrono::milliseconds delai) {
  const auto fin = std::chrono::steady_clock::now() + delai;
  while (std::chrono::steady_clock::now() < fin) {
    const int fd = connecter(port);
    if (fd >= 0) {
      ::close(fd);
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

bool port_libre(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int oui = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &oui, sizeof oui);
  auto a = adresse(port);
  const bool libre = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return libre;
}

}  // namespace ludavia::test
