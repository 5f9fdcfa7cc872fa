#pragma once

#include <boost/beast/http/verb.hpp>
#include <span>
#include <string_view>

#include "http/handler.h"

namespace ludavia::http {

using Action = Reponse (*)(const Handler& h);

struct Route {
  boost::beast::http::verb methode;
  std::string_view chemin;
  Action action;
};

// Every route of the local API, in one table.
std::span<const Route> table_des_routes();

// The routes that the companion extension calls from pages of any origin: exempt from the
// Origin rule, and their JSON answers carry CORS headers.
bool est_route_compagnon(std::string_view chemin);

}  // namespace ludavia::http
