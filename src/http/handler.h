#pragma once

#include <boost/beast/http/message.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "http/contexte.h"
#include "http/reponse.h"
#include "store/config.h"

// The request handler: one instance per connection, one request per connection.
namespace ludavia::http {

using Tete = boost::beast::http::request_header<>;

struct Requete {
  std::string chemin;          // the route path: the target up to "?", neither decoded nor folded
  std::string chaine_requete;  // what follows "?", without it
  Document corps;              // a POST's body, parsed
};

// The companion extension's origin: its id is fixed by the key of its manifest.
inline constexpr std::string_view ORIGINE_EXTENSION =
    "chrome-extension://mmpciapmecihjfcmhpbnbaellchpbmbn";

class Handler {
 public:
  // `origine_propre` is the origin of the pages this server serves (http://127.0.0.1:PORT).
  Handler(const Contexte& contexte, std::string origine_propre);

  // Looks at the head of a request and gives the answer that needs no route (error answers,
  // pre-flight). Empty for a GET or POST that goes on to do_GET or do_POST.
  std::optional<Reponse> examiner(const Tete& tete);

  // Runs the GET route of the path, or answers 404. A failure of the route escapes.
  Reponse do_GET();
  // Parses the body (empty counts as "{}"), then runs the POST route of the path, or answers
  // 404. A body that is not JSON, and a failure of the route, escape.
  Reponse do_POST(std::string_view corps);
  Reponse do_OPTIONS() const;

  // JSON answer; the companion routes also carry the CORS headers that name the caller's origin.
  Reponse json(const Document& data, unsigned code = 200) const;
  // Page answer, with the version written in place of its marker.
  Reponse html(std::string_view texte) const;

  const Contexte& contexte() const { return contexte_; }
  const Requete& requete() const { return requete_; }

 private:
  Reponse executer(boost::beast::http::verb methode);

  const Contexte& contexte_;
  std::string origine_propre_;
  Requete requete_;
  // The Origin of a companion request that was let in; empty when it sent none.
  std::string origine_compagnon_;
};

// True when a Host header value names this machine's loopback: 127.0.0.1, localhost or [::1],
// with or without a port.
bool hote_local(std::string_view hote);

}  // namespace ludavia::http
