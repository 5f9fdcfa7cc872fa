// The made-up triage list shared by the benchmarks.
#include "liste_concours.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ludavia::bench {

namespace {

using Json = nlohmann::ordered_json;

// A small generator of its own, so that the list is the same on every machine.
class Hasard {
 public:
  // One step of a 64-bit linear congruential generator, wrapping modulo 2^64 because the state is
  // unsigned. It returns only bits 33 to 63 of the new state, giving values from 0 to 2^31 − 1,
  // because the low bits of such a generator repeat with short periods.
  std::uint32_t suivant() {
    etat_ = etat_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>(etat_ >> 33);
  }
  // Reduces a draw to 0 … n − 1 by remainder. n must not be zero.
  std::size_t sous(std::size_t n) { return suivant() % n; }
  // Draws 0 … 99 and compares it with pour_cent, so chance(15) is true for 15 of the 100 values.
  // chance(0) is never true and chance(100) is always true.
  bool chance(int pour_cent) { return static_cast<int>(sous(100)) < pour_cent; }
  // Picks one entry of any non-empty std::array, using its size N as the bound.
  template <typename T, std::size_t N>
  const T& parmi(const std::array<T, N>& choix) {
    return choix[sous(N)];
  }

 private:
  // The fixed starting state makes every Hasard yield the same sequence. liste_concours builds a
  // single one, so each run gets the same list.
  std::uint64_t etat_ = 0x5eed2026ULL;
};

// These are the UTF-8 bytes of U+202F and U+00A0, which montant draws from as thousands
// separators.
constexpr std::string_view ESPACE_FINE = "\u202f";
constexpr std::string_view ESPACE_INSECABLE = "\u00a0";

constexpr std::array<std::string_view, 16> MARQUES = {
    "Fnac",        "Carrefour", "Leclerc",     "Boulanger",  "Darty",  "Monoprix",
    "Intermarché", "Cdiscount", "Décathlon",   "Sephora",    "Nocibé", "Lidl",
    "Auchan",      "Picard",    "Bonne Maman", "Côté Maison"};

// Besides prizes, these texts are drawn for titles, independently of the contest's own prize.
constexpr std::array<std::string_view, 24> LOTS = {
    "un vélo électrique pliant",
    "un iPhone 15 Pro",
    "une console PlayStation 5 et une manette",
    "un séjour de rêve à Tahiti pour deux personnes avec vols inclus et hôtel 5 étoiles",
    "un week-end à Paris",
    "un robot cuiseur multifonction",
    "un coffret gourmand de chocolats",
    "un téléviseur OLED 55 pouces",
    "une trottinette électrique",
    "un bon d’achat à valoir en magasin",
    "une carte cadeau",
    "un barbecue à gaz",
    "un casque audio sans fil",
    "une montre connectée",
    "un lot de 3 livres jeunesse",
    "un parfum et sa trousse de soins",
    "un aspirateur balai sans fil",
    "une croisière en Méditerranée",
    "un panier garni de produits régionaux",
    "des jouets LEGO",
    "un ordinateur portable",
    "un canapé d'angle",
    "un abonnement de 6 mois à la plateforme",
    "une Œuvre d'art signée"};

// Prizes tied to a town or region, used for about 12% of new prizes.
constexpr std::array<std::string_view, 10> LOTS_SUR_PLACE = {
    "2 places pour le concert de Lyon",
    "des billets pour la finale à Marseille",
    "4 places pour le festival des Vieilles Charrues à Carhaix, Bretagne",
    "2 billets pour le match au Parc des Princes à Paris",
    "un dîner pour deux à retirer sur place à Bordeaux",
    "2 entrées pour le salon de l'auto à Genève",
    "des places pour le spectacle à Nîmes",
    "un séjour à Pointe-à-Pitre, billets pour la finale inclus",
    "2 places pour le concert de la tournée à Montréal",
    "une soirée en présentiel à Strasbourg"};

// {m}, {M} and {l} are placeholders filled by remplacer. Some templates lack {l}, so their title
// names no prize.
constexpr std::array<std::string_view, 8> TITRES = {"Jeu concours {m} : tentez de gagner {l}",
                                                    "Grand jeu {m} – {l} à gagner",
                                                    "Concours {m} : {l}",
                                                    "Gagnez {l} avec {m} !",
                                                    "Tirage au sort {m}",
                                                    "JEU CONCOURS {M} — {l}",
                                                    "Instant gagnant {m}",
                                                    "Les 20 ans de {m} : {l} à remporter"};

constexpr std::array<std::string_view, 8> PRINCIPES = {
    "Remplissez le formulaire de participation et répondez à la question subsidiaire.",
    "Jeu-concours gratuit sans obligation d'achat. Inscrivez-vous avec votre adresse e-mail "
    "pour participer au tirage au sort.",
    "Répondez correctement aux trois questions du quiz pour être inscrit au tirage au sort.",
    "Cliquez sur le bouton « Je participe » et découvrez immédiatement si vous avez gagné.",
    "Suivez notre compte Instagram, aimez la publication et identifiez deux amis en "
    "commentaire.",
    "Abonnez-vous au compte, likez le post et mentionnez un ami en story.",
    "Retweetez ce message et suivez le compte de la marque pour tenter votre chance.",
    "Rejoignez la page Facebook de la marque et commentez la publication avec un emoji."};

// The empty last entry gives some contests a blank conditions text.
constexpr std::array<std::string_view, 6> CONDITIONS = {
    "Jeu ouvert aux personnes majeures résidant en France métropolitaine, Corse comprise. "
    "Un seul gagnant par foyer.",
    "Ouvert du lundi au dimanche minuit. Le gagnant sera contacté par e-mail sous 15 jours.",
    "Participation limitée à une par personne et par jour. Règlement complet déposé chez "
    "huissier.",
    "Ce jeu n'est ni organisé ni parrainé par Facebook, Instagram ou TikTok.",
    "Lot non échangeable et non remboursable. Dotation valable jusqu’au 31/12.",
    ""};

// Hosts in mixed case, with an explicit port, a query or a fragment, plus social-network pages.
constexpr std::array<std::string_view, 14> SITES = {
    "https://www.fnac.com/jeux-concours/",
    "https://jeux.carrefour.fr/operation/ete",
    "https://www.facebook.com/marque/posts/12345",
    "https://m.facebook.com/story.php?id=987",
    "https://www.instagram.com/p/Cx12abc/",
    "https://x.com/marque/status/1789",
    "https://www.tiktok.com/@marque/video/42",
    "https://youtu.be/dQw4w9WgXcQ",
    "https://concours.leclerc/participer?utm_source=annuaire",
    "http://www.sephora.fr/jeu-concours#formulaire",
    "https://WWW.Boulanger.COM/evenement/noel",
    "https://jeu.bonne-maman.fr:443/",
    "https://promo.lidl.fr/instant-gagnant",
    "https://www.auchan.fr/concours/anniversaire"};

// Directory prefixes. Appending 100000 + i makes each participation_url unique.
constexpr std::array<std::string_view, 4> ANNUAIRES = {
    "https://www.concours-annuaire.fr/jeu/", "https://www.jeux-gratuits.net/concours/",
    "https://www.le-bon-plan-concours.com/c/", "https://www.toutgagner.fr/fiche/"};

// "1 299 €" and its variants: separators, currency spelling, sometimes two amounts.
std::string montant(Hasard& h) {
  // Gives amounts from 10 to 3009.
  const int euros = 10 + static_cast<int>(h.sous(3000));
  std::string texte;
  // Worked example: 1045 gives "1", then a drawn separator, then "45" padded to "045". The result
  // is "1 045" or "1045".
  if (euros >= 1000) {
    const std::array<std::string_view, 4> separateurs = {ESPACE_FINE, ESPACE_INSECABLE, " ", ""};
    const std::string reste = std::to_string(euros % 1000);
    texte = std::to_string(euros / 1000);
    texte += h.parmi(separateurs);
    texte += std::string(3 - reste.size(), '0') + reste;
  } else {
    texte = std::to_string(euros);
  }
  const std::array<std::string_view, 4> monnaies = {" €", "\u00a0€", "€", " euros"};
  return texte + std::string(h.parmi(monnaies));
}

// Only the first occurrence of each placeholder is replaced. Upper-casing touches ASCII letters
// only, so accented bytes in a brand stay as they are.
std::string remplacer(std::string modele, std::string_view marque, std::string_view lot) {
  std::string majuscules(marque);
  for (char& c : majuscules)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  for (const auto& [cle, valeur] : {std::pair<std::string_view, std::string_view>{"{m}", marque},
                                    {"{M}", majuscules},
                                    {"{l}", lot}})
    if (const auto i = modele.find(cle); i != std::string::npos)
      modele.replace(i, cle.size(), valeur);
  return modele;
}

// Another directory's wording of the same prize: other case, other amount spelling.
std::string autre_libelle(std::string lot, Hasard& h) {
  // Half of the relistings are ASCII-upper-cased. Accented letters keep their bytes.
  if (h.chance(50)) {
    for (char& c : lot)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return "À gagner : " + lot;
}

// A made-up collection name per new prize ("kaab", "kaac"...), so that prizes listed once keep
// signatures of their own and only the repeated listings below are duplicates.
std::string nom_collection(int i) {
  // Appends four base-26 letters of i, lowest first: 0 gives "kaaaa", 1 gives "kbaaa" and 27 gives
  // "kbbaa". The names stay distinct for i below 26^4, which covers NOMBRE.
  std::string nom = "k";
  for (int k = 0; k < 4; ++k, i /= 26) nom += static_cast<char>('a' + i % 26);
  return nom;
}

// Every draw advances the one generator. Adding, removing or reordering a draw changes every
// record after it.
Json liste_concours() {
  Hasard h;
  Json liste = Json::array();
  std::vector<std::string> lots_deja_vus;
  for (int i = 0; i < NOMBRE; ++i) {
    const std::string_view marque = h.parmi(MARQUES);
    std::string lot;
    // No draw is made while no prize has been seen yet. A repeat reuses an earlier original prize
    // under another wording.
    if (!lots_deja_vus.empty() && h.chance(15)) {
      // The same prize listed again by another directory.
      lot = autre_libelle(lots_deja_vus[h.sous(lots_deja_vus.size())], h);
    } else {
      // About 12% of new prizes are on-site. The rest come from LOTS.
      lot = std::string(h.chance(12) ? h.parmi(LOTS_SUR_PLACE) : h.parmi(LOTS));
      // The contest index makes each new prize's collection name, and so its text, distinct.
      lot += " de la collection " + nom_collection(i);
      // About 55% of new prizes carry an amount, split evenly between the two wordings.
      if (h.chance(55)) {
        if (h.chance(50))
          lot += " d'une valeur de " + montant(h);
        else
          lot += " (valeur : " + montant(h) + ")";
      }
      // Capitalises an ASCII lowercase first byte: "un vélo" becomes "Un vélo", while "2 places"
      // stays unchanged.
      lot[0] = static_cast<char>(lot[0] >= 'a' && lot[0] <= 'z' ? lot[0] - 'a' + 'A' : lot[0]);
      // Only originals are kept, so a repeat is always drawn from a first listing.
      lots_deja_vus.push_back(lot);
    }
    // ordered_json keeps the keys in insertion order when dumped.
    Json c = Json::object();
    c["id"] = i;
    c["titre"] = remplacer(std::string(h.parmi(TITRES)), marque, h.parmi(LOTS));
    c["lot"] = lot;
    std::string principe(h.parmi(PRINCIPES));
    // About 30% of contests get a second principe appended, which may repeat the first.
    if (h.chance(30)) principe += std::string(" ") + std::string(h.parmi(PRINCIPES));
    c["principe"] = principe;
    c["conditions"] = h.parmi(CONDITIONS);
    c["participation_url"] = std::string(h.parmi(ANNUAIRES)) + std::to_string(100000 + i);
    // Yields a site about 70% of the time, an empty string about 15% and null about 15%. The
    // second draw happens only when the first fails.
    if (h.chance(70))
      c["url_finale"] = h.parmi(SITES);
    else if (h.chance(50))
      c["url_finale"] = "";
    else
      c["url_finale"] = nullptr;
    // The day stays within 1 to 28, which every month has. The parts are not zero-padded.
    c["date_fin"] = std::to_string(1 + h.sous(28)) + "/" + std::to_string(1 + h.sous(12)) + "/" +
                    std::to_string(2025 + h.sous(3));
    liste.push_back(std::move(c));
  }
  return liste;
}

}  // namespace

// Built once, on the first call, as a function-local static. Every benchmark then shares the same
// document by const reference.
const Json& liste() {
  static const Json l = liste_concours();
  return l;
}

}  // namespace ludavia::bench
