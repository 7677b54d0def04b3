// Catalogue: categories, course lists, filter, course details.
#include "records.hpp"

namespace devserver {

void registerCatalogueApi(App &) {}

} // namespace devserver
