#pragma once

#include <string>
#include <string_view>

// The parameters of a request's query string.
namespace ludavia::http {

// The value of the query parameter `url` (the tab's address, percent-encoded by the
// extension): pairs split on "&" then at their first "=", "+" read as a space, percent escapes
// decoded as UTF-8 with U+FFFD for what is not; pairs without "=" or with an empty value are
// left out. The first `url` wins; empty when there is none.
std::string parametre_url(std::string_view requete);

}  // namespace ludavia::http
