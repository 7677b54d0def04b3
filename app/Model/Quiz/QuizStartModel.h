// Answer to starting a quiz attempt.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "utils/ValueKinds.h"

// The opened attempt; `id` is the quiz test id used by every later attempt request.
struct QData {
    nlohmann::json userId;
    std::optional<std::string> courseId;  // text form of the value
    std::optional<std::string> quizId;    // text form of the value
    nlohmann::json quizType;
    vk::DateTime startAt;                 // required
    nlohmann::json endAt;
    nlohmann::json duration;
    nlohmann::json id;

    static QData fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;
};

struct QuizStartModel {
    std::optional<bool> success;
    std::optional<QData> data;  // required when read

    static QuizStartModel fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;
};

// Decodes the answer text and reads it; throws vk::RecordError.
QuizStartModel quizStartModelFromJson(std::string_view text);
