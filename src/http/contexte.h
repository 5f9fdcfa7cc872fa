#pragma once

#include <memory>

#include "store/dossiers.h"
#include "store/local_store.h"

// What the routes share for the life of the program. Built once at start, then only read.
namespace ludavia::http {

struct Contexte {
  store::Dossiers dossiers;
  std::shared_ptr<store::LocalStore> store;
};

}  // namespace ludavia::http
