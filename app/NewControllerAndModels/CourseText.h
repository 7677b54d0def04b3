// The short-course list read straight from an answer's text (simdjson On-Demand, see utils/ValueKindsText.h):
// the same records as coursesFromJson over the parsed text, or a RecordError where that fails.
#pragma once

#include <string_view>
#include <vector>

#include "NewControllerAndModels/Course.h"

// The whole text is the list, or (dataKey) the list is that member of the answer's envelope.
std::vector<Course> coursesFromText(std::string_view text, const char* dataKey = nullptr);
