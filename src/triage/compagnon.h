#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "store/dossiers.h"
#include "store/local_store.h"
#include "triage/ouverts_recents.h"
#include "triage/triage.h"

// What the companion extension asks from the tabs we opened: is this page a contest, what are
// its stored answers, may the form assistant run, and what came of the participation.
namespace ludavia::triage {

// What the companion may send: a page address or a contest key of at most 8 KB, a status of at
// most 64 characters. Anything longer is refused before it reaches the database.
inline constexpr std::size_t TAILLE_MAX_ADRESSE = 8 * 1024;
inline constexpr std::size_t LONGUEUR_MAX_STATUT = 64;
inline constexpr const char* ADRESSE_TROP_LONGUE = "Adresse de la page trop longue : 8 Ko au plus.";

// The server match: the contest of the list whose address is this page's (trailing "/" aside),
// else the first one whose address shares the host and whose path holds the page's path or is
// held in it. Nothing when the contest server fails. Throws when the page address cannot be
// split, when the configuration cannot be read, or for another failure of the list.
std::optional<Document> concours_pour_url(const store::Dossiers& dossiers, store::LocalStore& store,
                                          std::string_view url);

// {reponses, titre, principe} of the server match, or null when it has no answers to give.
Document reponses_pour_url(const store::Dossiers& dossiers, store::LocalStore& store,
                           std::string_view url);

// The answers of the four companion routes. The look-ups answer "nothing found" for any
// failure, and the status report answers its failures itself; only the assistant's switch
// throws, when the configuration cannot be read.
Document est_concours(const store::Dossiers& dossiers, store::LocalStore& store,
                      const OuvertsRecents& ouverts, std::string_view url);
Document reponses(const store::Dossiers& dossiers, store::LocalStore& store, std::string_view url);
Document assistant_autorise(const store::Dossiers& dossiers);
// POST /api/statut: records the outcome reported for a contest, found from the key given, the
// recently opened pages or the contest list, in that order: {ok: true}, with `ignore` when no
// contest was found. Refus for a status or an address too long.
Document enregistrer_statut(const store::Dossiers& dossiers, store::LocalStore& store,
                            const OuvertsRecents& ouverts, const Document& requete);

}  // namespace ludavia::triage
