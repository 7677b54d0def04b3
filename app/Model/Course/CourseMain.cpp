/*
 * Turns a course's JSON into C++ records and writes those records back out as ordered JSON.
 * CourseMain sits at the top: its reader pulls in chapters, lessons, files, comments, enrolments
 * and reviews as lists, and the instructor, class, quiz and level as single nested objects. Each
 * reader first insists on a JSON object, then fills a local record and returns it by value.
 * Nothing here catches an exception, so a throw while reading abandons the whole course rather
 * than yielding a half-filled one. The writers depend only on the record's own fields, and a few
 * of their keys differ from those read.
 */
#include "Model/Course/CourseMain.h"

using namespace vk;

// The identifiers, lock flag and unlock settings stay as raw JSON values, so their JSON kind is
// not settled here. Code that uses them must check whether it holds a number, a string or null
// before converting.
Chapter Chapter::fromJson(const Json& j)
{
    requireObject(j, "chapter");
    Chapter c;
    c.id = any(j, "id");
    c.courseId = any(j, "course_id");
    c.name = text(j, "name");
    c.chapterNo = any(j, "chapter_no");
    c.isLock = any(j, "is_lock");
    c.unlockDate = any(j, "unlock_date");
    c.unlockDays = any(j, "unlock_days");
    return c;
}

// Keys appear in the order of these assignments because ordered_json keeps insertion order; moving
// a line changes the layout of the output.
OJson Chapter::toJson() const
{
    OJson o;
    o["id"] = out(id);
    o["course_id"] = out(courseId);
    o["name"] = out(name);
    o["chapter_no"] = out(chapterNo);
    o["is_lock"] = out(isLock);
    o["unlock_date"] = out(unlockDate);
    o["unlock_days"] = out(unlockDays);
    o["created_at"] = nullptr;
    o["updated_at"] = nullptr;
    return o;
}

// Unlike a chapter's lock flag, isLock and isQuiz become plain integers here, so they can be
// compared directly with 1. The nested quiz list is optional and is read through Quiz::fromJson.
Lesson Lesson::fromJson(const Json& j)
{
    requireObject(j, "lesson");
    Lesson l;
    l.id = any(j, "id");
    l.courseId = any(j, "course_id");
    l.chapterId = any(j, "chapter_id");
    l.quizId = any(j, "quiz_id");
    l.name = text(j, "name");
    l.description = text(j, "description");
    l.videoUrl = text(j, "new_video_url");
    // Copies the member just filled, so this must stay after the videoUrl assignment; run earlier,
    // it would copy an empty optional.
    l.newVideoUrl = l.videoUrl;
    l.host = text(j, "host");
    // A null duration leaves the member's default of "0" in place, so toJson can write the string
    // without a null case.
    if (const Json& d = field(j, "duration"); !d.is_null())
        l.duration = textForm(d);
    l.isLock = intByText(j, "is_lock");
    l.isQuiz = intByText(j, "is_quiz");
    l.quiz = listOf<Quiz>(j, "quiz");
    return l;
}

OJson Lesson::toJson() const
{
    OJson o;
    o["id"] = out(id);
    o["course_id"] = out(courseId);
    o["chapter_id"] = out(chapterId);
    o["quiz_id"] = out(quizId);
    o["name"] = out(name);
    o["description"] = out(description);
    o["video_url"] = out(videoUrl);
    o["new_video_url"] = out(newVideoUrl);
    o["host"] = out(host);
    o["duration"] = duration;
    o["is_lock"] = isLock;
    o["is_quiz"] = isQuiz;
    o["quiz"] = outList(quiz);
    return o;
}

FileElement FileElement::fromJson(const Json& j)
{
    requireObject(j, "file");
    FileElement f;
    f.id = any(j, "id");
    f.courseId = any(j, "course_id");
    f.fileName = text(j, "fileName");
    f.file = text(j, "file");
    f.lock = any(j, "lock");
    f.status = any(j, "status");
    return f;
}

OJson FileElement::toJson() const
{
    OJson o;
    o["id"] = out(id);
    o["course_id"] = out(courseId);
    o["fileName"] = out(fileName);
    o["file"] = out(file);
    o["lock"] = out(lock);
    o["status"] = out(status);
    return o;
}

// The author is a nested User and may be unset, so code showing a comment must test user before
// using it. The user_id is read separately and is not compared with that object.
Comment Comment::fromJson(const Json& j)
{
    requireObject(j, "comment");
    Comment c;
    c.userId = any(j, "user_id");
    c.courseId = any(j, "course_id");
    c.instructorId = any(j, "instructor_id");
    c.status = any(j, "status");
    c.comment = text(j, "comment");
    c.submittedDate = text(j, "submittedDate");
    c.commentDate = text(j, "commentDate");
    c.user = objectOpt<User>(j, "user");
    return c;
}

OJson Comment::toJson() const
{
    OJson o;
    o["user_id"] = out(userId);
    o["course_id"] = out(courseId);
    o["instructor_id"] = out(instructorId);
    o["status"] = out(status);
    o["comment"] = out(comment);
    o["submittedDate"] = out(submittedDate);
    o["commentDate"] = out(commentDate);
    o["user"] = outObject(user);
    return o;
}

// The prices, coupon and status keep their raw JSON form, while userId becomes an integer and the
// two timestamps become DateTime values. A failure in one purchase therefore stops the reading of
// the course that holds it.
Enroll Enroll::fromJson(const Json& j)
{
    requireObject(j, "enroll");
    Enroll e;
    e.id = any(j, "id");
    e.tracking = text(j, "tracking");
    e.userId = intByText(j, "user_id");
    e.courseId = any(j, "course_id");
    e.purchasePrice = any(j, "purchase_price");
    e.coupon = any(j, "coupon");
    e.discountAmount = any(j, "discount_amount");
    e.status = any(j, "status");
    e.reason = any(j, "reason");
    e.createdAt = dateTime(j, "created_at");
    e.updatedAt = dateTime(j, "updated_at");
    e.enrolledDate = text(j, "enrolledDate");
    return e;
}

OJson Enroll::toJson() const
{
    OJson o;
    o["id"] = out(id);
    o["tracking"] = out(tracking);
    // Written straight from the integer member, so it leaves as a JSON number whatever form it was
    // read in.
    o["user_id"] = userId;
    o["course_id"] = out(courseId);
    o["purchase_price"] = out(purchasePrice);
    o["coupon"] = out(coupon);
    o["discount_amount"] = out(discountAmount);
    o["status"] = out(status);
    o["reason"] = out(reason);
    o["created_at"] = out(createdAt);
    o["updated_at"] = out(updatedAt);
    o["enrolledDate"] = out(enrolledDate);
    return o;
}

Review Review::fromJson(const Json& j)
{
    requireObject(j, "review");
    Review r;
    r.id = any(j, "id");
    r.star = realByText(j, "star");
    r.comment = text(j, "comment");
    r.createdAt = dateTime(j, "created_at");
    r.userId = any(j, "userId");
    r.userName = text(j, "userName");
    // Falls back to an empty string rather than an unset optional, which lets toJson write the
    // member directly.
    r.userImage = textOr(j, "userImage", "");
    return r;
}

OJson Review::toJson() const
{
    OJson o;
    o["id"] = out(id);
    o["star"] = star;
    o["comment"] = out(comment);
    o["created_at"] = out(createdAt);
    o["userId"] = out(userId);
    o["userName"] = out(userName);
    o["userImage"] = userImage;
    return o;
}

CourseLevel CourseLevel::fromJson(const Json& j)
{
    requireObject(j, "course_level");
    CourseLevel l;
    // A level without a usable id gets 0, so 0 cannot be told apart from a real id of 0. On output
    // it is written as 0, not null.
    l.id = jsonInt(j, "id").value_or(0);
    l.title = textOr(j, "title", "");
    return l;
}

OJson CourseLevel::toJson() const
{
    OJson o;
    o["id"] = id;
    o["title"] = title;
    return o;
}

// Required values inside nested records matter here too: a review without its timestamp, for
// example, fails the course and not just that review.
CourseMain CourseMain::fromJson(const Json& j)
{
    requireObject(j, "course");
    CourseMain c;
    c.id = any(j, "id");
    c.categoryId = any(j, "category_id");
    c.subcategoryId = any(j, "subcategory_id");
    c.quizId = any(j, "quiz_id");
    c.classId = any(j, "class_id");
    c.userId = any(j, "user_id");
    c.langId = any(j, "lang_id");
    c.title = text(j, "title");
    c.slug = text(j, "slug");
    // Falls back to 0.0 when no number can be obtained, so a duration of 0 can mean either zero or
    // unknown.
    c.duration = lenientReal(field(j, "duration")).value_or(0.0);
    c.image = textOr(j, "image", "");
    c.thumbnail = textOr(j, "thumbnail", "");
    c.price = any(j, "price");
    c.discountPrice = any(j, "discount_price");
    // Replaces null with the integer 0 so that a course read from JSON has a discount value to
    // work with. A price of 100 with a null discount gives 100 and 0, so 0 has to be treated as no
    // discount rather than as a free course. A default-constructed record skips this step and
    // keeps null.
    if (c.discountPrice.is_null())
        c.discountPrice = 0;
    c.publish = any(j, "publish");
    c.status = any(j, "status");
    c.courseLevel = objectOpt<CourseLevel>(j, "course_level");
    c.trailerLink = text(j, "trailer_link");
    c.host = text(j, "host");
    c.metaKeywords = any(j, "meta_keywords");
    c.metaDescription = any(j, "meta_description");
    c.about = textOr(j, "about", "");
    // Both keys are checked without being stored. No member holds them, so toJson cannot write
    // them back.
    checkText(j, "requirements");
    checkText(j, "outcomes");
    c.specialCommission = any(j, "special_commission");
    c.totalEnrolled = any(j, "total_enrolled");
    c.type = any(j, "type");
    c.review = any(j, "reveiw");
    // Stricter than the duration above: the JSON must hold a real number. The number 4 is stored
    // as 4.0, the string "4.5" throws, and null leaves sumRev unset.
    if (const Json& s = field(j, "sumRev"); !s.is_null()) {
        if (!s.is_number())
            throw RecordError("sumRev: expected a JSON number");
        c.sumRev = s.get<double>();
    }
    c.purchasePrice = any(j, "purchasePrice");
    c.enrollCount = any(j, "enrollCount");
    c.instructor = objectOpt<User>(j, "instructors");
    c.chapters = listOf<Chapter>(j, "chapters");
    c.lessons = listOf<Lesson>(j, "lessons");
    c.files = listOf<FileElement>(j, "files");
    c.comments = listOf<Comment>(j, "comments");
    c.enrolls = listOf<Enroll>(j, "enrolls");
    c.reviews = listOf<Review>(j, "reviews");
    // An array under this key counts as no class, so "class": [] leaves classData unset instead of
    // being handed to the object reader. Other non-null values still go through objectOpt.
    if (const Json& k = field(j, "class"); !k.is_null() && !k.is_array())
        c.classData = objectOpt<ClassData>(j, "class");
    c.quiz = objectOpt<Quiz>(j, "quiz");
    (void)field(j, "totalCompletePercentage");  // progress is carried by the dashboard list, not here
    return c;
}

// The result is not a mirror of the input. The instructor is read from "instructors" but written
// as "user", and the rating is read from "reveiw" but written as "review", so feeding this output
// to fromJson would not restore either one.
OJson CourseMain::toJson() const
{
    OJson o;
    o["id"] = out(id);
    o["category_id"] = out(categoryId);
    o["subcategory_id"] = out(subcategoryId);
    o["quiz_id"] = out(quizId);
    o["class_id"] = out(classId);
    o["user_id"] = out(userId);
    o["lang_id"] = out(langId);
    o["title"] = out(title);
    o["slug"] = out(slug);
    o["duration"] = duration;
    o["image"] = image;
    o["thumbnail"] = thumbnail;
    o["price"] = out(price);
    o["discount_price"] = out(discountPrice);
    o["publish"] = out(publish);
    o["status"] = out(status);
    // A fixed null; the level that was actually read goes out further down under "course_level".
    o["level"] = nullptr;
    o["review"] = out(review);
    o["trailer_link"] = out(trailerLink);
    o["host"] = out(host);
    o["meta_keywords"] = out(metaKeywords);
    o["meta_description"] = out(metaDescription);
    o["about"] = about;
    o["special_commission"] = out(specialCommission);
    o["total_enrolled"] = out(totalEnrolled);
    o["type"] = out(type);
    o["sumRev"] = out(sumRev);
    o["purchasePrice"] = out(purchasePrice);
    o["enrollCount"] = out(enrollCount);
    o["user"] = outObject(instructor);
    o["enrolls"] = outList(enrolls);
    o["chapters"] = outList(chapters);
    o["lessons"] = outList(lessons);
    o["files"] = outList(files);
    o["comments"] = outList(comments);
    o["reviews"] = outList(reviews);
    o["class"] = outObject(classData);
    o["quiz"] = outObject(quiz);
    o["course_level"] = outObject(courseLevel);
    o["iap_product_id"] = nullptr;
    return o;
}
