/*
 * Holds the place names that are recognised for each region, as fixed lists that live for the
 * whole program. Each list is an unsized constexpr array whose length comes from its initialisers.
 * VILLES_PAR_REGION pairs each region's display name with a span over its list, in the order the
 * regions are tried. NB_REGIONS_METROPOLE marks where metropolitan France ends. The two
 * static_asserts at the end tie that count, and the position of the abroad entry, to the array's
 * layout, so a reordering or a missing entry stops the build.
 */
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

// The places that the presence rule recognises, by region. A header of constants only, so that
// the build can also hand the region names to the pages.
namespace ludavia::analysis {

// Both fields only view storage that the struct does not own. An entry is valid only while its
// region name and its place array outlive it, as the static constexpr arrays in this header do.
struct RegionLieux {
  std::string_view region;                  // as the regions page stores it in "mes_regions"
  std::span<const std::string_view> lieux;  // lower case, accents kept
};

namespace lieux_par_region {

// The array's length is deduced from its initialiser list, and the span in VILLES_PAR_REGION takes
// that length from the array. Adding or removing a place here therefore needs no other change.
inline constexpr std::string_view ILE_DE_FRANCE[] = {
    "paris",    "versailles", "boulogne-billancourt", "saint-denis",
    "nanterre", "créteil",    "porte de versailles"};
inline constexpr std::string_view AUVERGNE_RHONE_ALPES[] = {
    "lyon", "grenoble", "saint-étienne", "clermont-ferrand", "annecy", "chambéry", "valence"};
inline constexpr std::string_view PROVENCE_ALPES_COTE_D_AZUR[] = {
    "marseille", "nice", "toulon", "aix-en-provence", "avignon", "cannes", "antibes"};
inline constexpr std::string_view OCCITANIE[] = {"toulouse", "montpellier", "nîmes", "perpignan",
                                                 "narbonne"};
inline constexpr std::string_view NOUVELLE_AQUITAINE[] = {"bordeaux", "limoges",     "poitiers",
                                                          "pau",      "la rochelle", "bayonne"};
inline constexpr std::string_view HAUTS_DE_FRANCE[] = {"lille", "amiens", "roubaix", "tourcoing",
                                                       "dunkerque"};
inline constexpr std::string_view GRAND_EST[] = {"strasbourg", "reims",    "metz",
                                                 "nancy",      "mulhouse", "colmar"};
inline constexpr std::string_view BRETAGNE[] = {"rennes", "brest", "quimper", "vannes",
                                                "saint-malo"};
inline constexpr std::string_view PAYS_DE_LA_LOIRE[] = {
    "nantes", "angers", "le mans", "saint-nazaire", "laval", "baugé-en-anjou"};
inline constexpr std::string_view NORMANDIE[] = {"rouen", "caen", "le havre", "cherbourg"};
inline constexpr std::string_view CENTRE_VAL_DE_LOIRE[] = {"orléans", "tours", "bourges", "blois",
                                                           "chartres"};
inline constexpr std::string_view BOURGOGNE_FRANCHE_COMTE[] = {"dijon", "besançon", "belfort",
                                                               "auxerre"};
inline constexpr std::string_view CORSE[] = {"ajaccio", "bastia"};
// Each overseas list starts with the territory's own name as well as its towns, so naming the
// territory alone is enough.
inline constexpr std::string_view GUADELOUPE[] = {"guadeloupe", "pointe-à-pitre", "basse-terre"};
inline constexpr std::string_view MARTINIQUE[] = {"martinique", "fort-de-france"};
inline constexpr std::string_view GUYANE[] = {"guyane", "cayenne"};
// The bare name "saint-denis" is already in the Île-de-France list, which comes earlier in
// VILLES_PAR_REGION. The Réunion entries carry the island's name in full or in brackets.
inline constexpr std::string_view LA_REUNION[] = {"la réunion", "saint-denis de la réunion",
                                                  "saint-pierre (réunion)"};
inline constexpr std::string_view MAYOTTE[] = {"mayotte", "mamoudzou"};
inline constexpr std::string_view POLYNESIE_FRANCAISE[] = {"polynésie française", "tahiti",
                                                           "papeete"};
inline constexpr std::string_view NOUVELLE_CALEDONIE[] = {"nouvelle-calédonie", "nouméa"};
inline constexpr std::string_view SAINT_PIERRE_ET_MIQUELON[] = {"saint-pierre-et-miquelon"};
// Lists keep their accents, so an unaccented spelling needs an entry of its own. That is why
// "etats-unis" sits beside "états-unis" here.
inline constexpr std::string_view ETRANGER[] = {
    "belgique",   "bruxelles", "suisse",   "genève",      "lausanne",   "espagne",
    "madrid",     "barcelone", "italie",   "rome",        "milan",      "allemagne",
    "berlin",     "portugal",  "lisbonne", "royaume-uni", "angleterre", "londres",
    "irlande",    "dublin",    "pays-bas", "amsterdam",   "luxembourg", "états-unis",
    "etats-unis", "new york",  "usa",      "canada",      "montréal",   "maroc",
    "marrakech",  "tunisie",   "japon",    "tokyo",       "dubai",      "émirats arabes unis"};

}  // namespace lieux_par_region

// The regions in the order they are tried, each with its places in the order they are tried:
// the regions of metropolitan France, then overseas, then abroad (last).
inline constexpr std::array<RegionLieux, 22> VILLES_PAR_REGION = {{
    {"Île-de-France", lieux_par_region::ILE_DE_FRANCE},
    {"Auvergne-Rhône-Alpes", lieux_par_region::AUVERGNE_RHONE_ALPES},
    {"Provence-Alpes-Côte d'Azur", lieux_par_region::PROVENCE_ALPES_COTE_D_AZUR},
    {"Occitanie", lieux_par_region::OCCITANIE},
    {"Nouvelle-Aquitaine", lieux_par_region::NOUVELLE_AQUITAINE},
    {"Hauts-de-France", lieux_par_region::HAUTS_DE_FRANCE},
    {"Grand Est", lieux_par_region::GRAND_EST},
    {"Bretagne", lieux_par_region::BRETAGNE},
    {"Pays de la Loire", lieux_par_region::PAYS_DE_LA_LOIRE},
    {"Normandie", lieux_par_region::NORMANDIE},
    {"Centre-Val de Loire", lieux_par_region::CENTRE_VAL_DE_LOIRE},
    {"Bourgogne-Franche-Comté", lieux_par_region::BOURGOGNE_FRANCHE_COMTE},
    {"Corse", lieux_par_region::CORSE},
    {"Guadeloupe", lieux_par_region::GUADELOUPE},
    {"Martinique", lieux_par_region::MARTINIQUE},
    {"Guyane", lieux_par_region::GUYANE},
    {"La Réunion", lieux_par_region::LA_REUNION},
    {"Mayotte", lieux_par_region::MAYOTTE},
    {"Polynésie française", lieux_par_region::POLYNESIE_FRANCAISE},
    {"Nouvelle-Calédonie", lieux_par_region::NOUVELLE_CALEDONIE},
    {"Saint-Pierre-et-Miquelon", lieux_par_region::SAINT_PIERRE_ET_MIQUELON},
    {"Étranger", lieux_par_region::ETRANGER},
}};

// The first NB_REGIONS_METROPOLE regions are metropolitan France; the last one is abroad.
inline constexpr std::size_t NB_REGIONS_METROPOLE = 13;
// With NB_REGIONS_METROPOLE at 13, the metropolitan regions are indices 0 to 12, and index 12 must
// be Corse. Inserting a region before it, or changing the count alone, fails the build here.
static_assert(VILLES_PAR_REGION[NB_REGIONS_METROPOLE - 1].region == "Corse");
// The array's type fixes its size at 22. With fewer initialisers, the last entries would be
// value-initialised with an empty region name, back() would then no longer be "Étranger", and this
// assert fails.
static_assert(VILLES_PAR_REGION.back().region == "\u00c9tranger");

}  // namespace ludavia::analysis
