#pragma once

#include "store/dossiers.h"

// What the routes share for the life of the program. Built once at start, then only read.
namespace ludavia::http {

struct Contexte {
  store::Dossiers dossiers;
};

}  // namespace ludavia::http
