#pragma once

#include <optional>
#include <string>
#include <string_view>

// The one place where the program splits a URL, after the generic syntax of RFC 3986. Contest
// addresses come from many sites and are often sloppy, so the splitter is lenient where browsers
// are (leading blanks, stray tabs and line breaks) and only gives up where the host itself would
// be ambiguous.
namespace ludavia::base {

struct UrlDecoupee {
  std::string schema;  // lower case; empty when the address has none
  bool a_autorite = false;
  std::string autorite;                 // as written, between "//" and the next "/", "?" or "#"
  std::string hote;                     // as written, without user information, port or brackets
  std::string port;                     // the text after the host's ":", possibly empty
  std::string chemin;                   // as written, ";" parameters included
  std::optional<std::string> requete;   // without its "?"
  std::optional<std::string> fragment;  // without its "#"
};

// Splits an address; no result when it cannot be parsed: unbalanced brackets in the authority, a
// bracketed host that is neither an IPv6 nor a future-format IP literal, or a non-ASCII authority
// whose compatibility normalisation would make up a delimiter.
std::optional<UrlDecoupee> decouper_url(std::string_view url);

// The host of the authority, lower-cased, without one leading "www."; empty when there is none or
// the address cannot be parsed.
std::string domaine_de(std::string_view url);

}  // namespace ludavia::base
