// Cart, coupons, free enrolment, my courses, reviews.
#include "records.hpp"

namespace devserver {

void registerCartApi(App &) {}

} // namespace devserver
