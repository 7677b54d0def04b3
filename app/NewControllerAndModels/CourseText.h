// The short-course list read straight from an answer's text (simdjson On-Demand, see utils/ValueKindsText.h):
// the same records as coursesFromJson over the parsed text, or a RecordError where that fails.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "NewControllerAndModels/Course.h"
#include "utils/ValueKindsText.h"

// The whole text is the list, or (dataKey) the list is that member of the answer's envelope.
std::vector<Course> coursesFromText(std::string_view text, const char* dataKey = nullptr);
// The same, from an answer's body in a buffer that may have room after it (then read where it lies).
std::vector<Course> coursesFromBuffer(vk::TextBuffer body, const char* dataKey);

// The list of an answer whose envelope says it succeeded (`success` is true), read from its text; nothing
// when the envelope says otherwise, the text does not read as such a list, or this processor has no text
// reader: the caller then reads the answer through the tree, where its failures are told apart.
std::optional<std::vector<Course>> coursesOfSucceededAnswer(std::string_view text, const char* dataKey);
std::optional<std::vector<Course>> coursesOfSucceededAnswer(vk::TextBuffer body, const char* dataKey);
