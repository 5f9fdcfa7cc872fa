#pragma once

#include <exception>
#include <string>

// What a user reads when the data folder lets the program down.
namespace ludavia::store {

// The text shown for `e`: a failure of the database or of a file in plain French, saying what
// to do (the disk is full, the folder is read-only, the database is busy or damaged), with the
// library's own text written on standard error for whoever investigates. Any other failure keeps
// its own text: the program's messages are French already.
std::string message_utilisateur(const std::exception& e);

}  // namespace ludavia::store
