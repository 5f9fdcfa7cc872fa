#include "analysis/unicode.h"

#include <gtest/gtest.h>

namespace ludavia::analysis {
namespace {

TEST(Unicode, EtapesPartagees) {
  EXPECT_EQ(minuscules("VÉLO Électrique ÎLE"), "vélo électrique île");
  EXPECT_EQ(minuscules("İ"), "i\xcc\x87") << "full mapping, no Turkish rule";
  EXPECT_EQ(minuscules("ΣΑΣ"), "σας") << "final sigma";
  EXPECT_EQ(sans_marques(nfd("été à Noël")), "ete a Noel");
  EXPECT_EQ(nfkd("ﬁ１"), "fi1");
  EXPECT_EQ(_normalise_simple("Île-de-France"), "ile-de-france");
  EXPECT_EQ(_normalise_simple("Œuvre ½ SAINT-ÉTIENNE"), "uvre 12 saint-etienne");
  EXPECT_EQ(_normalise_simple("\xff"), "");
}

}  // namespace
}  // namespace ludavia::analysis
