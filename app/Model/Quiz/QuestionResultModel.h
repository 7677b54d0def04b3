// Result preview of one quiz attempt: QuizResultModel -> Data -> Question -> Option.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "utils/ValueKinds.h"

struct Option {
    std::optional<std::string> title;
    bool right = false;  // required

    bool wrong() const { return !right; }

    static Option fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;
};

// One evaluated question; isSubmit false means skipped, isWrong false means answered right.
struct Question {
    std::optional<std::string> qus;
    std::optional<std::string> type;
    std::optional<bool> isSubmit;
    std::optional<bool> isWrong;
    std::optional<std::string> answer;
    std::optional<std::vector<Option>> option;

    static Question fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;
};

struct Data {
    nlohmann::json id;
    nlohmann::json userId;
    nlohmann::json courseId;
    nlohmann::json quizId;
    vk::DateTime createdAt;  // required
    nlohmann::json pass;
    vk::DateTime startAt;    // required
    std::optional<vk::DateTime> endAt;
    std::optional<std::string> duration;  // minutes, decimal text
    nlohmann::json publish;
    nlohmann::json quizType;
    std::vector<Question> questions;  // required

    static Data fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;
};

struct QuizResultModel {
    std::optional<bool> success;
    std::optional<Data> data;  // required when read
    std::optional<std::string> message;

    static QuizResultModel fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;
};

QuizResultModel quizResultModelFromJson(std::string_view text);
