// JSON shapes shared by several route groups.
#pragma once

#include "app.hpp"

namespace devserver {

// The full user record of /user and the sign-in answer (null when the id is unknown).
json userJson(Ctx &c, std::int64_t id);

// Amount as the server writes it: whole amounts as integers, others as reals.
json amountJson(double v);

std::string nowText();

// A path or form id: 1 to 12 decimal digits, nothing else.
bool parseId(const std::string &s, std::int64_t &out);

} // namespace devserver

namespace devserver {

// Full course record of /get-course-details (null when the id is unknown).
json courseJson(Ctx &c, std::int64_t id);
// Quiz definition with its questions and options.
json quizJson(Ctx &c, std::int64_t quizId);

} // namespace devserver
