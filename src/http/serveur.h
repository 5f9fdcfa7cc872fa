#pragma once

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "http/contexte.h"

// The local HTTP/1.0 server: bound to 127.0.0.1, one request per connection, each connection
// served on a thread of its own.
namespace ludavia::http {

struct Limites {
  // Longest wait for a request's head, then for its body, then for the answer to be taken.
  std::chrono::milliseconds delai = std::chrono::seconds(30);
  // Largest body accepted; a longer Content-Length closes the connection.
  std::uint64_t corps_max = 16ull * 1024 * 1024;
};

// The server could not listen: `occupe` when another program holds the port, else the system's
// error code.
class EcouteImpossible : public std::runtime_error {
 public:
  EcouteImpossible(bool occupe, int code, const std::string& texte)
      : std::runtime_error(texte), occupe_(occupe), code_(code) {}
  bool occupe() const { return occupe_; }
  int code() const { return code_; }

 private:
  bool occupe_;
  int code_;
};

class Serveur {
 public:
  // Binds 127.0.0.1:`port` (0 for any free port) with address reuse. Throws EcouteImpossible
  // when the port cannot be had.
  Serveur(std::shared_ptr<const Contexte> contexte, std::uint16_t port, Limites limites = {});
  ~Serveur();
  Serveur(const Serveur&) = delete;
  Serveur& operator=(const Serveur&) = delete;

  std::uint16_t port() const { return port_; }

  // Starts the accept loop on a background thread.
  void demarrer();
  // Stops the accept loop and waits for it; requests being served finish on their own.
  void arreter();

 private:
  void ecouter(const boost::asio::ip::tcp::endpoint& adresse);

  void boucle();

  std::shared_ptr<const Contexte> contexte_;
  Limites limites_;
  boost::asio::io_context io_;
  boost::asio::ip::tcp::acceptor accepteur_;
  std::uint16_t port_ = 0;
  std::atomic<bool> arret_{false};
  std::thread fil_;
};

}  // namespace ludavia::http
