// A quiz definition as embedded in a course or lesson: Quiz -> Assign -> QuestionBank -> QuestionMu.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "utils/ValueKinds.h"

// One option of a multiple-choice question; status 1 marks a right answer.
struct QuestionMu {
    nlohmann::json id;
    std::optional<std::string> title;
    std::int64_t status = 0;  // required
    nlohmann::json activeStatus;
    std::optional<vk::DateTime> createdAt;
    std::optional<vk::DateTime> updatedAt;
    nlohmann::json questionBankId;
    nlohmann::json createdBy;
    nlohmann::json updatedBy;

    static QuestionMu fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;
};

// A question: type "M" (multiple choice), "S" (short answer) or "L" (long answer).
struct QuestionBank {
    nlohmann::json id;
    std::optional<std::string> type;
    std::optional<std::string> question;  // HTML
    double marks = 0;                      // required
    nlohmann::json trueFalse;
    nlohmann::json suitableWords;
    std::optional<std::int64_t> numberOfOption;
    nlohmann::json qGroupId;
    nlohmann::json categoryId;
    nlohmann::json subCategoryId;
    nlohmann::json activeStatus;
    std::optional<vk::DateTime> createdAt;
    std::optional<vk::DateTime> updatedAt;
    nlohmann::json userId;
    nlohmann::json image;
    std::vector<QuestionMu> questionMu;  // required (may be empty)

    static QuestionBank fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;
};

// One question slot of a quiz; `id` is sent back as assign_id with an answer.
struct Assign {
    nlohmann::json id;
    std::optional<vk::DateTime> createdAt;
    std::optional<vk::DateTime> updatedAt;
    nlohmann::json onlineExamId;
    nlohmann::json questionBankId;
    nlohmann::json createdBy;
    nlohmann::json updatedBy;
    std::optional<QuestionBank> questionBank;  // required when read; empty only in a default value

    static Assign fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;
};

struct Quiz {
    nlohmann::json id;
    std::optional<std::string> title;
    // Pass percentage in text form ("50.0"), or "null" when absent or not a number.
    std::string percentage = "null";
    std::optional<std::string> instruction;
    std::optional<std::int64_t> status;
    std::optional<std::int64_t> isTaken;
    std::optional<std::int64_t> isClosed;
    std::optional<std::int64_t> isWaiting;
    std::optional<std::int64_t> isRunning;
    std::optional<std::int64_t> activeStatus;
    nlohmann::json categoryId;
    nlohmann::json subCategoryId;
    nlohmann::json courseId;
    nlohmann::json createdBy;
    nlohmann::json updatedBy;
    std::optional<std::int64_t> randomQuestion;
    // Absences from the quiz window that submit the attempt; absent means 5. Never written.
    std::optional<std::int64_t> losingFocusAcceptanceNumber;
    std::optional<std::int64_t> questionTimeType;
    std::optional<std::int64_t> questionTime;
    std::optional<std::int64_t> questionReview;
    std::optional<std::int64_t> showResultEachSubmit;
    std::optional<std::int64_t> multipleAttend;
    std::optional<std::vector<Assign>> assign;

    static constexpr std::int64_t kDefaultLosingFocusLimit = 5;
    std::int64_t losingFocusLimit() const { return losingFocusAcceptanceNumber.value_or(kDefaultLosingFocusLimit); }

    static Quiz fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;
};
