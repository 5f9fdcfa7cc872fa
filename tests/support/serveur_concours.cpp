/*
 * Serves canned HTTP answers on the loopback address. The constructor binds port 0, reads the
 * chosen port back and starts boucle on a thread, which takes one connection at a time: it reads
 * the request head, records the target under verrou_, asks repondre_, then sends and closes, or
 * keeps a silent socket open until the destructor stops the loop, joins it and closes every
 * socket.
 */
#include "serveur_concours.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace ludavia::test {

Reponse reponse_http(int statut, const std::string& raison, const std::string& corps,
                     const std::vector<std::string>& entetes) {
  std::string o = "HTTP/1.1 " + std::to_string(statut) + " " + raison + "\r\n";
  for (const auto& e : entetes) o += e + "\r\n";
  // Connection: close and an exact Content-Length, e.g. 12 for the body "indisponible", tell the
  // client where the answer ends.
  o += "Content-Length: " + std::to_string(corps.size()) + "\r\nConnection: close\r\n\r\n" + corps;
  return {o, false};
}

ServeurConcours::ServeurConcours(std::function<Reponse(const std::string&)> repondre)
    : repondre_(std::move(repondre)) {
  ecoute_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t taille = sizeof a;
  if (::bind(ecoute_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::listen(ecoute_, 16) != 0 ||
      ::getsockname(ecoute_, reinterpret_cast<sockaddr*>(&a), &taille) != 0)
    throw std::runtime_error("serveur de test");
  port_ = ntohs(a.sin_port);
  fil_ = std::thread([this] { boucle(); });
}

ServeurConcours::~ServeurConcours() {
  // Joined before closing, so the thread never polls a closed socket.
  arret_ = true;
  fil_.join();
  ::close(ecoute_);
  for (int fd : muettes_) ::close(fd);
}

std::vector<std::string> ServeurConcours::cibles() {
  std::lock_guard v(verrou_);
  return cibles_;
}

void ServeurConcours::boucle() {
  while (!arret_) {
    pollfd p{ecoute_, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    const int fd = ::accept4(ecoute_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // Read the head of the request (these requests have no body).
    std::string recu;
    char tampon[4096];
    while (recu.find("\r\n\r\n") == std::string::npos) {
      pollfd q{fd, POLLIN, 0};
      if (::poll(&q, 1, 2000) <= 0) break;
      const auto n = ::recv(fd, tampon, sizeof tampon, 0);
      if (n <= 0) break;
      recu.append(tampon, static_cast<std::size_t>(n));
    }
    // The target is the text between the first two spaces: "GET /api/statut HTTP/1.1" gives
    // "/api/statut".
    const auto debut = recu.find(' ') + 1;
    const std::string cible = recu.substr(debut, recu.find(' ', debut) - debut);
    {
      std::lock_guard v(verrou_);
      cibles_.push_back(cible);
    }
    const Reponse r = repondre_(cible);
    if (r.silence) {
      muettes_.push_back(fd);  // closed only when the server goes
      continue;
    }
    for (std::size_t envoye = 0; envoye < r.octets.size();) {
      // MSG_NOSIGNAL turns a client that already left into an error instead of a SIGPIPE.
      const auto n = ::send(fd, r.octets.data() + envoye, r.octets.size() - envoye, MSG_NOSIGNAL);
      if (n <= 0) break;
      envoye += static_cast<std::size_t>(n);
    }
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
  }
}

}  // namespace ludavia::test
