// All attempts of one quiz by the signed-in student, with their score lines.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "utils/ValueKinds.h"

// A score line; the one whose quiz_test_id equals the attempt's id is that attempt's score.
struct Result {
    nlohmann::json quizTestId;
    nlohmann::json totalQus;
    std::optional<std::string> date;
    nlohmann::json totalAns;
    nlohmann::json totalCorrect;
    nlohmann::json totalWrong;
    nlohmann::json score;
    nlohmann::json totalScore;
    nlohmann::json passMark;
    nlohmann::json mark;
    nlohmann::json publish;
    std::optional<std::string> status;
    std::optional<std::string> textColor;

    static Result fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;
};

struct MyQuizResultsData {
    nlohmann::json id;
    nlohmann::json userId;
    nlohmann::json courseId;
    nlohmann::json quizId;
    nlohmann::json pass;
    vk::DateTime startAt;  // required
    std::optional<vk::DateTime> endAt;
    std::optional<std::string> duration;
    nlohmann::json publish;
    nlohmann::json quizType;
    std::optional<std::vector<Result>> result;

    static MyQuizResultsData fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;
};

struct MyQuizResultsModel {
    std::optional<bool> success;
    std::optional<std::vector<MyQuizResultsData>> data;  // required when read
    std::optional<std::string> message;

    static MyQuizResultsModel fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;
};

MyQuizResultsModel myQuizResultsModelFromJson(std::string_view text);
