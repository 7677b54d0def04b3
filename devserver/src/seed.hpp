// Seed helpers shared by the seed files.
#pragma once

#include "app.hpp"

#include <string_view>

namespace devserver {

// Translation tables compiled into the binary from seed/lang_*.json.
extern const std::string_view kLangArJson;
extern const std::string_view kLangEnJson;

void seedCore(Db &db, const std::filesystem::path &publicDir);
void seedPlaces(Db &db);
void seedUsers(Db &db, const std::filesystem::path &publicDir);
void seedPayments(Db &db, const std::filesystem::path &publicDir);
void seedCatalogue(Db &db, const Options &opts, const std::filesystem::path &publicDir);

} // namespace devserver
