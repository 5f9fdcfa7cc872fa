#include "base/url.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ludavia::base {
namespace {

struct CasDomaine {
  std::string url;
  std::string attendu;
};

TEST(Domaine, HoteDeLAutorite) {
  const std::vector<CasDomaine> cas = {
      {"https://www.facebook.com/page", "facebook.com"},
      {"https://m.facebook.com/page", "m.facebook.com"},
      {"HTTPS://WWW.Exemple.FR/Jeu", "exemple.fr"},
      {"https://www.www.exemple.fr/", "www.exemple.fr"},
      {"https://wwwexemple.fr/", "wwwexemple.fr"},
      {"https://exemple.www.fr/", "exemple.www.fr"},
      {"https://user:mdp@www.exemple.fr:8443/jeu", "exemple.fr"},
      {"https://a@b@exemple.fr/", "exemple.fr"},
      {"https://exemple.fr:/", "exemple.fr"},
      {"https://exemple.fr?x=1", "exemple.fr"},
      {"https://exemple.fr#haut", "exemple.fr"},
      {"https://exemple.fr", "exemple.fr"},
      {"//exemple.fr/jeu", "exemple.fr"},
      {"ftp://exemple.fr/", "exemple.fr"},
      {"svn+ssh://depot.exemple.fr/", "depot.exemple.fr"},
      // Blanks and controls in front are ignored; tabs and line breaks go wherever they stand.
      {" \x01\x1f https://exemple.fr/", "exemple.fr"},
      {"htt\tps://exem\r\nple.fr/", "exemple.fr"},
      {"\thttps://exemple.fr/", "exemple.fr"},
      // A trailing blank is not ignored; neither is a non-breaking space in front.
      {"https://exemple.fr ", "exemple.fr "},
      {"\xc2\xa0https://exemple.fr/", ""},
      // Without "//" there is no authority, hence no host.
      {"exemple.fr/jeu", ""},
      {"www.facebook.com/page", ""},
      {"https:exemple.fr/jeu", ""},
      {"mailto:jeu@exemple.fr", ""},
      {"/jeu//exemple.fr", ""},
      // A first character that is not a letter means no scheme: the whole text is a path.
      {"1http://exemple.fr/", ""},
      {"", ""},
      {"https://", ""},
      {"https:///chemin", ""},
      {"https://user@:8080/", ""},
      {"https://www./", ""},
      // Bracketed literals.
      {"http://[::1]:8080/", "::1"},
      {"http://[2001:DB8::A]/", "2001:db8::a"},
      {"http://user@[fe80::1%25eth0]:80/", "fe80::1%25eth0"},
      {"http://[::ffff:192.0.2.1]/", "::ffff:192.0.2.1"},
      {"http://[1:2:3:4:5:6:7:8]/", "1:2:3:4:5:6:7:8"},
      {"http://[v1.abc:def]/", "v1.abc:def"},
      {"http://[VF.x]/", "vf.x"},
      {"http://[::1/", ""},
      {"http://::1]/", ""},
      {"http://[]/", ""},
      {"http://[192.0.2.1]/", ""},
      {"http://[exemple.fr]/", ""},
      {"http://[1:2:3:4:5:6:7]/", ""},
      {"http://[1:2:3:4:5:6:7:8:9]/", ""},
      {"http://[1::2::3]/", ""},
      {"http://[12345::1]/", ""},
      {"http://[::ffff:192.0.2.256]/", ""},
      {"http://[::ffff:192.0.2.01]/", ""},
      {"http://[v.abc]/", ""},
      {"http://[v1.]/", ""},
      {"http://[fe80::1%]/", ""},
      // Brackets count only after "//": in the path they are harmless.
      {"http://exemple.fr/[jeu", "exemple.fr"},
      // Non-ASCII hosts: lower-cased with the full mapping, unless normalisation would make up a
      // delimiter (fullwidth solidus, "℀" which gives "a/c").
      {"https://www.ÉTÉ.fr/", "été.fr"},
      {"https://exemple.fr\xef\xbc\x8f"
       "evil.com/",
       ""},
      {"https://exemple\xe2\x84\x80.fr/", ""},
      {"https://ｅｘｅｍｐｌｅ.fr/", "ｅｘｅｍｐｌｅ.fr"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(domaine_de(c.url), c.attendu);
  }
}

TEST(Domaine, WwwEnToutesCasses) {
  const std::vector<CasDomaine> cas = {
      {"https://WwW.Exemple.fr/", "exemple.fr"},
      {"https://www/", "www"},
      {"https://wwx.exemple.fr/", "wwx.exemple.fr"},
      {"https://WWW-exemple.fr/", "www-exemple.fr"},
      {"https://w\tww.exemple.fr/", "exemple.fr"},
      // Lowered with the full mapping first: the Kelvin sign gives k, fullwidth W stays.
      {"https://WWW.\xe2\x84\xaaiabi.fr/", "kiabi.fr"},
      {"https://\xef\xbc\xb7\xef\xbc\xb7\xef\xbc\xb7.exemple.fr/",
       "\xef\xbd\x97\xef\xbd\x97\xef\xbd\x97.exemple.fr"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(domaine_de(c.url), c.attendu);
  }
}

TEST(DecouperUrl, Parties) {
  const auto u = decouper_url("  HTTPS://Moi:secret@WWW.Exemple.fr:8443/a/b;p?x=1&y=2#fin");
  ASSERT_TRUE(u);
  EXPECT_EQ(u->schema, "https");
  EXPECT_TRUE(u->a_autorite);
  EXPECT_EQ(u->autorite, "Moi:secret@WWW.Exemple.fr:8443");
  EXPECT_EQ(u->hote, "WWW.Exemple.fr");
  EXPECT_EQ(u->port, "8443");
  EXPECT_EQ(u->chemin, "/a/b;p");
  EXPECT_EQ(u->requete, "x=1&y=2");
  EXPECT_EQ(u->fragment, "fin");
}

TEST(DecouperUrl, PartiesAbsentesOuVides) {
  const auto sans = decouper_url("exemple.fr/jeu");
  ASSERT_TRUE(sans);
  EXPECT_EQ(sans->schema, "");
  EXPECT_FALSE(sans->a_autorite);
  EXPECT_EQ(sans->chemin, "exemple.fr/jeu");
  EXPECT_FALSE(sans->requete);
  EXPECT_FALSE(sans->fragment);

  // "?" and "#" with nothing after them are there, and empty.
  const auto vides = decouper_url("http://exemple.fr?#");
  ASSERT_TRUE(vides);
  EXPECT_EQ(vides->chemin, "");
  EXPECT_EQ(vides->requete, "");
  EXPECT_EQ(vides->fragment, "");

  // A "?" inside the fragment belongs to it.
  const auto dans_fragment = decouper_url("http://exemple.fr/a#b?c");
  ASSERT_TRUE(dans_fragment);
  EXPECT_EQ(dans_fragment->chemin, "/a");
  EXPECT_FALSE(dans_fragment->requete);
  EXPECT_EQ(dans_fragment->fragment, "b?c");

  const auto ipv6 = decouper_url("http://[::1]:80/x");
  ASSERT_TRUE(ipv6);
  EXPECT_EQ(ipv6->hote, "::1");
  EXPECT_EQ(ipv6->port, "80");
  EXPECT_EQ(ipv6->chemin, "/x");

  EXPECT_FALSE(decouper_url("http://[::1/x"));
}

}  // namespace
}  // namespace ludavia::base
