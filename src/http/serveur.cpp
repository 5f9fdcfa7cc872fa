#include "http/serveur.h"

#include <boost/asio/ip/address_v4.hpp>
#include <system_error>

#include "http/connexion.h"

namespace ludavia::http {

namespace asio = boost::asio;
using asio::ip::tcp;

Serveur::Serveur(std::shared_ptr<const Contexte> contexte, std::uint16_t port, Limites limites)
    : contexte_(std::move(contexte)), limites_(limites), accepteur_(io_) {
  const tcp::endpoint adresse(asio::ip::address_v4::loopback(), port);
  accepteur_.open(adresse.protocol());
#ifdef _WIN32
  // On Windows SO_REUSEADDR would let another program take the port from under us;
  // exclusive use gives the behaviour that address reuse gives elsewhere.
  using exclusif = asio::detail::socket_option::boolean<SOL_SOCKET, SO_EXCLUSIVEADDRUSE>;
  accepteur_.set_option(exclusif(true));
#else
  accepteur_.set_option(tcp::acceptor::reuse_address(true));
#endif
  accepteur_.bind(adresse);
  accepteur_.listen();
  port_ = accepteur_.local_endpoint().port();
}

Serveur::~Serveur() { arreter(); }

void Serveur::demarrer() {
  fil_ = std::thread([this] { boucle(); });
}

void Serveur::arreter() {
  if (arret_.exchange(true)) {
    if (fil_.joinable()) fil_.join();
    return;
  }
  // A thread blocked in accept() wakes up when its listening socket is shut down.
  boost::system::error_code ignore;
  ::shutdown(accepteur_.native_handle(),
#ifdef _WIN32
             SD_BOTH
#else
             SHUT_RDWR
#endif
  );
  if (fil_.joinable()) fil_.join();
  accepteur_.close(ignore);
}

void Serveur::boucle() {
  const std::string origine = "http://127.0.0.1:" + std::to_string(port_);
  while (!arret_) {
    auto io = std::make_unique<asio::io_context>(1);
    boost::system::error_code ec;
    tcp::socket socket = accepteur_.accept(*io, ec);
    if (arret_) break;
    if (ec) {
      // Out of descriptors, or a connection reset before it was taken: try again shortly.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      continue;
    }
    try {
      // The thread holds the context's share, so what the request reads outlives the server.
      std::thread([contexte = contexte_, origine, limites = limites_, io = std::move(io),
                   socket = std::move(socket)]() mutable {
        servir_connexion(*io, std::move(socket), *contexte, origine, limites);
      }).detach();
    } catch (const std::system_error&) {
      // No thread could be started: the connection is dropped, the next one may succeed.
    }
  }
}

}  // namespace ludavia::http
