/*
 * Table test of parametre_url. It takes the first url parameter with a non-empty value, decodes
 * names and values, turns '+' into a space, keeps bad escapes as they are, and replaces
 * undecodable bytes with U+FFFD.
 */
#include "http/parametres.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace ludavia::http {
namespace {

// The UTF-8 bytes of U+FFFD, the replacement character.
const std::string FFFD = "\xEF\xBF\xBD";

TEST(ParametreUrl, LectureDeLaRequete) {
  const std::pair<std::string, std::string> cas[] = {
      {"url=https%3A%2F%2Fmarque.fr%2Fjeu%3Fa%3D1%26b%3D2", "https://marque.fr/jeu?a=1&b=2"},
      {"x=1&url=a+b", "a b"},
      {"url=%2B", "+"},
      {"url&url=&=x&url=b", "b"},
      {"url=a&url=b", "a"},
      {"u%72l=c", "c"},
      {"url=%C3%A9t%C3%A9", "été"},
      {"url=%E9t%E9", FFFD + "t" + FFFD},
      {"url=%C3", FFFD},
      {"url=%zz%4", "%zz%4"},
      {"url=a;url=b", "a;url=b"},
      {"autre=1", ""},
      {"", ""},
  };
  for (const auto& [requete, attendu] : cas) {
    SCOPED_TRACE(requete);
    EXPECT_EQ(parametre_url(requete), attendu);
  }
}

}  // namespace
}  // namespace ludavia::http
