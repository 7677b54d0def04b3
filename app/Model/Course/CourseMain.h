// The full course record (/get-course-details/{id} -> data) and its nested records.
// The same record carries a class (class details) or a quiz (quiz and lesson details).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Model/Class/ClassData.h"
#include "Model/Quiz/Quiz.h"
#include "Model/User/User.h"
#include "utils/ValueKinds.h"

struct Chapter {
    nlohmann::json id;
    nlohmann::json courseId;
    std::optional<std::string> name;
    nlohmann::json chapterNo;
    nlohmann::json isLock;
    nlohmann::json unlockDate;
    nlohmann::json unlockDays;

    static Chapter fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;  // adds created_at and updated_at as null
};

struct Lesson {
    nlohmann::json id;
    nlohmann::json courseId;
    nlohmann::json chapterId;
    nlohmann::json quizId;
    std::optional<std::string> name;
    std::optional<std::string> description;
    // Both URL fields hold the server's new_video_url; its video_url key is not read.
    std::optional<std::string> videoUrl;
    std::optional<std::string> newVideoUrl;
    std::optional<std::string> host;  // "Youtube", "VdoCipher", "PDF", file kinds, ...
    std::string duration = "0";       // minutes, in text form
    std::int64_t isLock = 0;          // required; 1 = locked
    std::int64_t isQuiz = 0;          // required; 1 = the lesson is a quiz
    std::optional<std::vector<Quiz>> quiz;

    static Lesson fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;
};

// A downloadable course file.
struct FileElement {
    nlohmann::json id;
    nlohmann::json courseId;
    std::optional<std::string> fileName;
    std::optional<std::string> file;  // address
    nlohmann::json lock;
    nlohmann::json status;

    static FileElement fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;
};

// A question or answer on a course.
struct Comment {
    nlohmann::json userId;
    nlohmann::json courseId;
    nlohmann::json instructorId;
    nlohmann::json status;
    std::optional<std::string> comment;
    std::optional<std::string> submittedDate;
    std::optional<std::string> commentDate;
    std::optional<User> user;

    static Comment fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;
};

// One purchase of the course.
struct Enroll {
    nlohmann::json id;
    std::optional<std::string> tracking;
    std::int64_t userId = 0;  // required
    nlohmann::json courseId;
    nlohmann::json purchasePrice;
    nlohmann::json coupon;
    nlohmann::json discountAmount;
    nlohmann::json status;
    nlohmann::json reason;
    vk::DateTime createdAt;  // required
    vk::DateTime updatedAt;  // required
    std::optional<std::string> enrolledDate;

    static Enroll fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;
};

struct Review {
    nlohmann::json id;
    double star = 0;  // required
    std::optional<std::string> comment;
    vk::DateTime createdAt;  // required
    nlohmann::json userId;
    std::optional<std::string> userName;
    std::string userImage;  // "" when absent

    static Review fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;
};

struct CourseLevel {
    std::int64_t id = 0;
    std::string title;

    static CourseLevel fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;
};

// A default-constructed CourseMain (everything empty) stands for a course that could not be loaded.
struct CourseMain {
    nlohmann::json id;
    nlohmann::json categoryId;
    nlohmann::json subcategoryId;
    nlohmann::json quizId;
    nlohmann::json classId;
    nlohmann::json userId;
    nlohmann::json langId;
    std::optional<std::string> title;
    std::optional<std::string> slug;
    double duration = 0;
    std::string image;
    std::string thumbnail;
    nlohmann::json price;
    nlohmann::json discountPrice;  // the integer 0 when read without one
    nlohmann::json publish;
    nlohmann::json status;
    std::optional<std::string> trailerLink;
    std::optional<std::string> host;
    nlohmann::json metaKeywords;
    nlohmann::json metaDescription;
    std::string about;  // HTML
    nlohmann::json specialCommission;
    nlohmann::json totalEnrolled;
    nlohmann::json type;
    std::optional<double> sumRev;
    nlohmann::json purchasePrice;
    nlohmann::json enrollCount;
    std::optional<User> instructor;  // read from "instructors", written as "user"
    std::optional<std::vector<Chapter>> chapters;
    std::optional<std::vector<Lesson>> lessons;
    std::optional<std::vector<FileElement>> files;
    std::optional<std::vector<Comment>> comments;
    std::optional<std::vector<Enroll>> enrolls;
    std::optional<std::vector<Review>> reviews;
    nlohmann::json review;  // average rating, read from "reveiw"
    std::optional<ClassData> classData;  // key "class"
    std::optional<Quiz> quiz;
    std::optional<CourseLevel> courseLevel;

    static CourseMain fromJson(const nlohmann::json& json);
    // Also writes `level` and `iap_product_id`, which are never read, as null.
    nlohmann::ordered_json toJson() const;
};
