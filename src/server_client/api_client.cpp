/*
 * Fetches the contest list from the server in one libcurl transfer and turns every failure into an
 * ErreurAPI with a French message. concours_du_jour checks the base URL, builds the request
 * address, and points four callbacks at one Echange before running the transfer. Through that
 * Echange the callbacks collect the body and the last reason phrase and note the time of the last
 * activity. sur_envoi marks the moment the request leaves, which splits failures into
 * "unreachable" (before) and "bad answer" (after). sur_progression aborts after too long a
 * silence. Last, the body is checked as UTF-8 JSON and its "concours" array is returned.
 */
#include "server_client/api_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>

#include "base/lecture_json.h"

namespace ludavia::server_client {

namespace {

using Horloge = std::chrono::steady_clock;

// injoignable puts a network description between INJOIGNABLE and FIN_INJOIGNABLE, so the words
// from description_reseau read inside the parentheses.
const std::string INJOIGNABLE = "Serveur injoignable (";
const std::string FIN_INJOIGNABLE = ") — vérifiez l'URL et votre connexion.";
const std::string INVALIDE = "Réponse serveur invalide : ";
const std::string ADRESSE_INVALIDE = "Adresse du serveur invalide : ";
// An announced length is trusted for the first reservation up to this size only.
constexpr curl_off_t RESERVE_MAX = 64 * 1024 * 1024;

// Each helper throws; [[noreturn]] lets callers end a branch with one of them and no return.
[[noreturn]] void injoignable(const std::string& description) {
  throw ErreurAPI(INJOIGNABLE + description + FIN_INJOIGNABLE);
}
[[noreturn]] void invalide(const std::string& description) {
  throw ErreurAPI(INVALIDE + description);
}
// The fault is in the settings, not on the server: the message says which.
[[noreturn]] void adresse_invalide(const std::string& description) {
  throw ErreurAPI(ADRESSE_INVALIDE + description);
}

// What one transfer collects, and when it last heard from the server.
struct Echange {
  // The easy handle, which sur_corps needs to ask for the announced body length.
  CURL* poignee = nullptr;
  std::string corps;
  std::string raison;  // reason phrase of the last status line
  // Set by sur_envoi. Until then sur_progression never aborts, because the connection phase is
  // bounded by CURLOPT_CONNECTTIMEOUT_MS instead.
  bool requete_partie = false;
  // Moved forward by the body, header and send callbacks; sur_progression measures the silence
  // from here.
  Horloge::time_point derniere_activite = Horloge::now();
  std::chrono::milliseconds delai{};
  bool silence = false;  // aborted: no byte for `delai`
};

size_t sur_corps(char* donnees, size_t taille, size_t n, void* e) {
  auto* echange = static_cast<Echange*>(e);
  // Reserves only on the first chunk. An announced 1000 bytes reserves 1000 + MARGE_LECTURE_JSON;
  // an announced 200 MiB is capped at 64 MiB plus the margin; an unknown length (-1) or 0 reserves
  // nothing.
  if (echange->corps.empty()) {
    // Room for the whole announced body at once, and for the reader's margin after it.
    curl_off_t annonce = -1;
    curl_easy_getinfo(echange->poignee, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &annonce);
    if (annonce > 0)
      echange->corps.reserve(static_cast<std::size_t>(std::min(annonce, RESERVE_MAX)) +
                             base::MARGE_LECTURE_JSON);
  }
  // Returning the full size tells libcurl every byte was taken; any other value would abort the
  // transfer.
  echange->corps.append(donnees, taille * n);
  echange->derniere_activite = Horloge::now();
  return taille * n;
}

size_t sur_entete(char* donnees, size_t taille, size_t n, void* e) {
  auto* echange = static_cast<Echange*>(e);
  // libcurl passes each header line with its line ending and without a terminating NUL, hence the
  // explicit length.
  std::string_view ligne(donnees, taille * n);
  echange->derniere_activite = Horloge::now();
  // "HTTP/1.1 404 Not Found\r\n": a new status line for each answer, redirects included.
  if (ligne.starts_with("HTTP/")) {
    // For "HTTP/1.1 404 Not Found\r\n" the first space is at 8 and the second at 12, so the reason
    // starts at 13 and is trimmed to "Not Found". A status line with no second space, such as
    // "HTTP/1.1 200\r\n", leaves raison empty.
    auto code = ligne.find(' ');
    auto raison = code == std::string_view::npos ? code : ligne.find(' ', code + 1);
    // Cleared on every status line, so a redirect's reason never survives into the final answer's
    // error message.
    echange->raison.clear();
    if (raison != std::string_view::npos) {
      ligne.remove_prefix(raison + 1);
      while (!ligne.empty() && (ligne.back() == '\r' || ligne.back() == '\n'))
        ligne.remove_suffix(1);
      echange->raison = std::string(ligne);
    }
  }
  return taille * n;
}

// Called once the connection is made, just before each request is sent.
int sur_envoi(void* e, char*, char*, int, int) {
  auto* echange = static_cast<Echange*>(e);
  // From here on, a failure means the server was reached; concours_du_jour relies on this to
  // choose its message.
  echange->requete_partie = true;
  echange->derniere_activite = Horloge::now();
  return CURL_PREREQFUNC_OK;
}

// A wait for data longer than the time-out ends the transfer. (libcurl's own low-speed limit
// is an average over the transfer, not a bound on each wait.)
int sur_progression(void* e, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* echange = static_cast<Echange*>(e);
  // With delai at 15 s and the last activity at t = 0, a check at t = 15.2 s aborts. The non-zero
  // return makes libcurl stop the transfer, and silence lets the caller tell this abort from the
  // others.
  if (echange->requete_partie && Horloge::now() - echange->derniere_activite > echange->delai) {
    echange->silence = true;
    return 1;
  }
  return 0;
}

// French words for the network failures a user can act on.
std::string description_reseau(CURLcode code) {
  // Used only for failures before the request left; any unlisted code is shown by its number.
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
      return "nom de serveur introuvable";
    case CURLE_COULDNT_RESOLVE_PROXY:
      return "proxy introuvable";
    case CURLE_COULDNT_CONNECT:
      return "connexion refusée ou impossible";
    case CURLE_OPERATION_TIMEDOUT:
      return "délai de connexion dépassé";
    case CURLE_SSL_CONNECT_ERROR:
      return "échec de la connexion sécurisée";
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
      return "certificat du serveur non reconnu";
    case CURLE_SEND_ERROR:
      return "envoi de la requête impossible";
    default:
      return std::string("erreur réseau n° ") + std::to_string(static_cast<int>(code));
  }
}

// Used for failures after the request left, when the server was reached but its answer was
// unusable.
std::string description_reponse(CURLcode code) {
  switch (code) {
    case CURLE_GOT_NOTHING:
      return "le serveur a fermé la connexion sans répondre";
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
      return "réponse incomplète";
    case CURLE_TOO_MANY_REDIRECTS:
      return "trop de redirections";
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return "réponse qui n'est pas du HTTP";
    default:
      return std::string("erreur de réception n° ") + std::to_string(static_cast<int>(code));
  }
}

// The base URL must name its scheme: libcurl would otherwise guess one.
void verifier_base(std::string_view serveur_url) {
  // Tested first, so an empty setting gets a message that points to the settings.
  if (serveur_url.empty())
    adresse_invalide("aucune adresse n'est renseignée (réglages : URL du serveur).");
  // The unique_ptr frees the URL handle even when adresse_invalide throws below.
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), curl_url_cleanup);
  const std::string texte(serveur_url);
  // No scheme-guessing flag is passed, so a text without a scheme, such as a bare host name, is
  // refused here.
  if (!url || curl_url_set(url.get(), CURLUPART_URL, texte.c_str(), 0) != CURLUE_OK)
    adresse_invalide("« " + texte + " » n'est pas une adresse complète (http:// ou https://).");
  char* schema = nullptr;
  curl_url_get(url.get(), CURLUPART_SCHEME, &schema, 0);
  const std::string s = schema ? schema : "";
  // libcurl allocated the scheme text, so it is released with curl_free once it has been copied
  // into s.
  curl_free(schema);
  // Refuses schemes such as ftp; CURLOPT_PROTOCOLS_STR repeats this limit during the transfer.
  if (s != "http" && s != "https") adresse_invalide("elle doit commencer par http:// ou https://.");
}

// The UTF-8 check comes before parsing, so bad bytes get their own message. A missing "concours"
// member yields an empty list rather than an error, but every element that is present must be an
// object.
Document lire_liste(const std::string& corps) {
  if (!base::utf8_valide(corps)) invalide("le contenu n'est pas du texte UTF-8");
  Document reponse;
  try {
    reponse = base::lire_json(corps);
  } catch (const std::exception&) {
    // Any parse failure, nlohmann's parse_error included, becomes this one message.
    invalide("le contenu n'est pas du JSON");
  }
  if (!reponse.is_object()) invalide("le JSON reçu n'est pas un objet");
  auto it = reponse.find("concours");
  if (it == reponse.end()) return Document::array();
  if (!it->is_array()) invalide("« concours » n'est pas une liste");
  for (const auto& c : *it)
    if (!c.is_object()) invalide("« concours » contient un élément qui n'est pas un concours");
  return std::move(*it);
}

}  // namespace

void initialiser_api_client() { curl_global_init(CURL_GLOBAL_DEFAULT); }

// Each kept byte is copied; any other byte becomes "%" plus its high and low hex digits. "é"
// (bytes 0xC3 0xA9) gives "%C3%A9": 0xC3 >> 4 = 12 → 'C', 0xC3 & 0x0F = 3 → '3'.
std::string encoder_cle(std::string_view cle) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string sortie;
  for (unsigned char c : cle) {
    const bool garde = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    if (garde) {
      sortie += static_cast<char>(c);
    } else {
      sortie += '%';
      sortie += HEX[c >> 4];
      sortie += HEX[c & 0x0F];
    }
  }
  return sortie;
}

std::string adresse_concours(std::string_view serveur_url, std::string_view api_key,
                             std::int64_t depuis_jours, std::int64_t limite) {
  while (serveur_url.ends_with('/')) serveur_url.remove_suffix(1);
  return std::string(serveur_url) + "/app/concours?depuis_jours=" + std::to_string(depuis_jours) +
         "&limite=" + std::to_string(limite) + "&cle=" + encoder_cle(api_key);
}

Document concours_du_jour(std::string_view serveur_url, std::string_view api_key,
                          std::int64_t depuis_jours, std::int64_t limite,
                          std::chrono::milliseconds delai) {
  // Runs before any libcurl handle exists, so a wrong setting throws its own message at once.
  verifier_base(serveur_url);
  const std::string adresse = adresse_concours(serveur_url, api_key, depuis_jours, limite);

  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) invalide("le client HTTP n'a pas pu être préparé");
  // Lives on the stack for the whole call; curl_easy_perform is synchronous, so the callbacks
  // never outlive it.
  Echange echange;
  echange.poignee = curl.get();
  echange.delai = delai;
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, adresse.c_str());
  // Limits the first request and every redirect to HTTP and HTTPS.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  // More than 20 redirects ends in CURLE_TOO_MANY_REDIRECTS, which description_reponse reports.
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 20L);
  // HTTP/1.1: its status line carries the reason phrase shown to the user.
  curl_easy_setopt(c, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  // Keeps libcurl from using signals, which matters when the client is called from a thread other
  // than the main one.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // The same delai bounds connecting; once the request has left, sur_progression applies it to
  // each wait for data.
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(delai.count()));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, sur_corps);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &echange);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, sur_entete);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &echange);
  curl_easy_setopt(c, CURLOPT_PREREQFUNCTION, sur_envoi);
  curl_easy_setopt(c, CURLOPT_PREREQDATA, &echange);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, sur_progression);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &echange);
  // The xferinfo callback is called only when progress reporting is switched on.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);

  const CURLcode resultat = curl_easy_perform(c);
  // The order of the checks matters: a malformed address is a settings fault, the silence flag
  // marks our own abort, and requete_partie separates network failures from bad answers.
  if (resultat != CURLE_OK) {
    if (resultat == CURLE_URL_MALFORMAT)
      adresse_invalide("« " + std::string(serveur_url) + " » n'est pas une adresse valide.");
    if (echange.silence)
      throw ErreurAPI("Le serveur de concours ne répond pas (" +
                      std::to_string(std::chrono::ceil<std::chrono::seconds>(delai).count()) +
                      " s sans données).");
    if (!echange.requete_partie) injoignable(description_reseau(resultat));
    invalide(description_reponse(resultat));
  }

  long statut = 0;
  // Redirects are followed, so this is the final answer's code.
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &statut);
  if (statut == 401)
    throw ErreurAPI("Clé API refusée par le serveur : vérifiez votre clé dans les réglages.");
  if (statut == 403) throw ErreurAPI("Accès à la liste des concours refusé par le serveur.");
  // A 500 with reason "Internal Server Error" gives "Serveur : 500 Internal Server Error".
  if (statut < 200 || statut > 299)
    throw ErreurAPI("Serveur : " + std::to_string(statut) + " " + echange.raison);
  // A 2xx answer can still throw here if its body is not the expected JSON.
  return lire_liste(echange.corps);
}

}  // namespace ludavia::server_client
