#pragma once

#include <string_view>

// The three page documents, embedded at build time from the .html files beside this header.
namespace ludavia::pages {
extern const std::string_view PAGE;
extern const std::string_view PAGE_TRIAGE;
extern const std::string_view PAGE_REGIONS;
}  // namespace ludavia::pages
