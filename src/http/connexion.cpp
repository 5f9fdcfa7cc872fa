#include "http/connexion.h"

#include <boost/asio/write.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>

#include "http/ecriture_json.h"
#include "http/handler.h"

namespace ludavia::http {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bh = boost::beast::http;

namespace {

// Runs one asynchronous operation to its end on this thread's context and gives its result.
template <class Operation>
beast::error_code attendre(asio::io_context& io, Operation&& operation) {
  beast::error_code resultat = asio::error::would_block;
  operation([&resultat](beast::error_code ec, std::size_t) { resultat = ec; });
  io.restart();
  io.run();
  return resultat;
}

// A head that is not HTTP gets an error answer; a head cut short, too slow, or carrying an
// unreadable Content-Length is simply dropped.
// A body larger than the server takes: said in French, in JSON like the routes' own refusals,
// so that a page can tell the user why nothing was saved.
Reponse corps_trop_volumineux(std::uint64_t corps_max) {
  Reponse r;
  r.statut = 413;
  const std::string limite = corps_max >= 1024 * 1024
                                 ? std::to_string(corps_max / (1024 * 1024)) + " Mo"
                                 : std::to_string(corps_max) + " octets";
  r.corps = ecrire_json(
      {{"ok", false}, {"message", "Envoi refusé : les données dépassent " + limite + "."}});
  r.entetes = {{"Content-Type", "application/json; charset=utf-8"},
               {"Content-Length", std::to_string(r.corps.size())}};
  return r;
}

std::optional<unsigned> statut_erreur_tete(const beast::error_code& ec) {
  const bool erreur_http =
      ec.category() == bh::make_error_code(bh::error::end_of_stream).category();
  if (!erreur_http || ec == bh::error::end_of_stream || ec == bh::error::partial_message ||
      ec == bh::error::bad_content_length || ec == bh::error::body_limit)
    return std::nullopt;
  return ec == bh::error::header_limit ? 431u : 400u;
}

}  // namespace

void servir_connexion(asio::io_context& io, asio::ip::tcp::socket socket, const Contexte& contexte,
                      const std::string& origine_propre, const Limites& limites) {
  beast::tcp_stream flux(std::move(socket));
  beast::flat_buffer tampon;
  bh::request_parser<bh::string_body> lecteur;
  lecteur.body_limit(limites.corps_max);
  // Browsers send every cookie set for 127.0.0.1, whatever the port, so heads can be large.
  lecteur.header_limit(64 * 1024);

  auto envoyer = [&](const Reponse& reponse) {
    const std::string octets = serialiser(reponse, std::chrono::system_clock::now());
    flux.expires_after(limites.delai);
    attendre(io, [&](auto fin) { asio::async_write(flux, asio::buffer(octets), fin); });
    beast::error_code ignore;
    flux.socket().shutdown(asio::ip::tcp::socket::shutdown_send, ignore);
  };

  flux.expires_after(limites.delai);
  auto ec = attendre(io, [&](auto fin) { bh::async_read_header(flux, tampon, lecteur, fin); });
  if (ec) {
    if (ec == bh::error::body_limit)
      envoyer(corps_trop_volumineux(limites.corps_max));
    else if (auto statut = statut_erreur_tete(ec))
      envoyer(reponse_erreur(*statut));
    return;
  }

  Handler handler(contexte, origine_propre);
  try {
    if (auto reponse = handler.examiner(lecteur.get().base())) {
      envoyer(*reponse);
    } else if (lecteur.get().method() == bh::verb::get) {
      envoyer(handler.do_GET());
    } else {
      flux.expires_after(limites.delai);
      ec = attendre(io, [&](auto fin) { bh::async_read(flux, tampon, lecteur, fin); });
      if (ec == bh::error::body_limit) envoyer(corps_trop_volumineux(limites.corps_max));
      if (ec) return;
      flux.expires_never();
      envoyer(handler.do_POST(lecteur.get().body()));
    }
  } catch (const std::exception&) {
    // A failure that escapes a route ends the request without an answer; the connection is
    // closed when the stream goes out of scope and the server goes on serving.
  }
}

}  // namespace ludavia::http
