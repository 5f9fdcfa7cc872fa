#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <memory>
#include <string>

#include "http/contexte.h"
#include "http/serveur.h"

namespace ludavia::http {

// Serves the one request of an accepted connection, then closes it. `io` is the connection's
// own I/O context, run by this thread only, so that every read and write carries a deadline;
// it must outlive the socket.
void servir_connexion(boost::asio::io_context& io, boost::asio::ip::tcp::socket socket,
                      const Contexte& contexte, const std::string& origine_propre,
                      const Limites& limites);

}  // namespace ludavia::http
