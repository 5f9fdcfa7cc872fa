#include "http/serveur.h"

#include <boost/asio/error.hpp>
#include <boost/asio/ip/address_v4.hpp>
#include <boost/system/system_error.hpp>
#include <system_error>

#include "http/connexion.h"

namespace ludavia::http {

namespace asio = boost::asio;
using asio::ip::tcp;

Serveur::Serveur(std::shared_ptr<const Contexte> contexte, std::uint16_t port, Limites limites)
    : contexte_(std::move(contexte)), limites_(limites), accepteur_(io_) {
  const tcp::endpoint adresse(asio::ip::address_v4::loopback(), port);
  try {
    ecouter(adresse);
  } catch (const boost::system::system_error& e) {
    throw EcouteImpossible(e.code() == asio::error::address_in_use, e.code().value(), e.what());
  }
  port_ = accepteur_.local_endpoint().port();
}

void Serveur::ecouter(const tcp::endpoint& adresse) {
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
}

Serveur::~Serveur() { arreter(); }

void Serveur::demarrer() {
  fil_ = std::thread([this] { boucle(); });
}

void Serveur::arreter() {
  if (!arret_.exchange(true)) {
    // Shutting the listening socket down (2: both directions) wakes the thread blocked in
    // accept() on Linux and stops the listening at once, even where a child process inherited
    // the socket. Elsewhere one connection of our own wakes it.
    ::shutdown(accepteur_.native_handle(), 2);
    asio::io_context io;
    tcp::socket reveil(io);
    boost::system::error_code ignore;
    reveil.connect(tcp::endpoint(asio::ip::address_v4::loopback(), port_), ignore);
  }
  if (fil_.joinable()) fil_.join();
  boost::system::error_code ignore;
  accepteur_.close(ignore);
}

namespace {

// An accepted connection with the I/O context it is served on. The socket is declared last so
// that it goes before its context.
struct Connexion {
  std::unique_ptr<asio::io_context> io = std::make_unique<asio::io_context>(1);
  tcp::socket socket{*io};
};

}  // namespace

void Serveur::boucle() {
  const std::string origine = "http://127.0.0.1:" + std::to_string(port_);
  while (!arret_) {
    try {
      Connexion connexion;
      boost::system::error_code ec;
      accepteur_.accept(connexion.socket, ec);
      if (arret_) break;
      if (ec) throw boost::system::system_error(ec);
      // The thread holds a share of the context, so what the request reads outlives the server.
      std::thread([contexte = contexte_, origine, limites = limites_,
                   connexion = std::move(connexion)]() mutable {
        try {
          servir_connexion(*connexion.io, std::move(connexion.socket), *contexte, origine, limites);
        } catch (...) {
          // Whatever happens to one connection ends that connection only.
        }
      }).detach();
    } catch (const std::exception&) {
      // Out of descriptors or threads, or a connection reset before it was taken: the
      // connection is dropped and the loop tries again shortly.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
}

}  // namespace ludavia::http
