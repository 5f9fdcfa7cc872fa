/*
 * Tests Handler's response builders directly, without a socket. json() adds the CORS headers only
 * when the examined request targets a companion route and carries ORIGINE_EXTENSION as its Origin.
 * html() replaces each __VERSION__ marker with the build's version and sets Content-Length to the
 * final size.
 */
#include "http/handler.h"

#include <gtest/gtest.h>

#include "ludavia/version.h"

namespace ludavia::http {
namespace {

// The static Contexte is shared by every call. examiner must accept the request (no early
// response) before json() is called, because the headers json() adds depend on the request
// examined first.
Reponse json_pour(std::string_view cible, std::string_view origine = "") {
  static const Contexte contexte;
  Tete tete;
  tete.method(boost::beast::http::verb::get);
  tete.target(cible);
  if (!origine.empty()) tete.set(boost::beast::http::field::origin, origine);
  Handler h(contexte, "http://127.0.0.1:8765");
  EXPECT_FALSE(h.examiner(tete).has_value());
  return h.json({{"ok", true}, {"texte", "é🎁"}}, 500);
}

TEST(Handler, SeulesLesRoutesCompagnonPortentLesEntetesCorsPourLOrigineAdmise) {
  using Entetes = std::vector<std::pair<std::string, std::string>>;
  // The length is 28 bytes: {"ok":true,"texte":"é🎁"} is 22 ASCII bytes, plus 2 for é and 4 for 🎁.
  const Entetes base = {{"Content-Type", "application/json; charset=utf-8"},
                        {"Content-Length", "28"},
                        {"Cache-Control", "no-store"}};
  Entetes compagnon = base;
  compagnon.emplace_back("Access-Control-Allow-Origin", ORIGINE_EXTENSION);
  compagnon.emplace_back("Access-Control-Allow-Private-Network", "true");
  compagnon.emplace_back("Vary", "Origin");

  for (const char* cible :
       {"/api/est-concours?url=x", "/api/reponses", "/api/assistant-autorise", "/api/statut"}) {
    SCOPED_TRACE(cible);
    const auto r = json_pour(cible, ORIGINE_EXTENSION);
    EXPECT_EQ(r.statut, 500u);
    EXPECT_EQ(r.entetes, compagnon);
    EXPECT_EQ(r.corps, "{\"ok\":true,\"texte\":\"é🎁\"}");
    // A local program sends no Origin: it needs no CORS header.
    EXPECT_EQ(json_pour(cible).entetes, base);
  }
  // Companion routes match exactly: a trailing slash or a different case is not one, and the query
  // string is ignored, as with "/api/est-concours?url=x" above.
  for (const char* cible : {"/api/config", "/api/statut/", "/api/STATUT", "/api/ouvrir"}) {
    SCOPED_TRACE(cible);
    EXPECT_EQ(json_pour(cible).entetes, base);
  }
}

TEST(Handler, PageRemplaceChaqueMarqueurDeVersion) {
  const Contexte contexte;
  Handler h(contexte, "http://127.0.0.1:8765");
  // The scan continues after each replacement, so "__VERSION____VERSION_" turns into the version
  // followed by "__VERSION_", since only one full marker remains.
  const auto r = h.html("<p>v__VERSION__</p>__VERSION____VERSION_");
  const std::string version(VERSION);
  ASSERT_FALSE(version.empty());
  const std::string attendu = "<p>v" + version + "</p>" + version + "__VERSION_";
  EXPECT_EQ(r.corps, attendu);
  EXPECT_EQ(r.statut, 200u);
  // Content-Length is the second header, after Content-Type.
  EXPECT_EQ(r.entetes[1],
            std::make_pair(std::string("Content-Length"), std::to_string(attendu.size())));
}

}  // namespace
}  // namespace ludavia::http
