// One static operation per endpoint of the LMS server. Each yields nothing (std::nullopt) for an answer
// other than 200 and the record for 200; network failures and unreadable answers are exceptions
// (NetworkError, UnreadableAnswer) for the caller to catch.
#pragma once

#include "AnswerDecoder.h"
#include "Http.h"

#include "utils/ValueKinds.h"
#include "Model/User/User.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

class RemoteServices {
 public:
  // The decoded body, or a discarded value (is_discarded()) when it is not JSON.
  static nlohmann::json parseLenient(const QByteArray& body);
  // The decoded body; a body that is not JSON is an unreadable answer.
  static nlohmann::json decode(const QByteArray& body);
  // The envelope's `data` (null when absent).
  static const nlohmann::json& dataOf(const nlohmann::json& envelope);
  // The envelope's `message` when it is a text; otherwise empty.
  static QString messageOf(const nlohmann::json& envelope);
  // Builds a record, turning a record error into an unreadable answer.
  template <class F>
  static auto read(F&& reader) -> decltype(reader()) {
    try {
      return reader();
    } catch (const vk::RecordError& e) {
      throw UnreadableAnswer(e.what());
    }
  }
  // Reads an answer where answers are decoded (AnswerDecoder): reader(const QByteArray& plain body), the body
  // unpacked first when it came packed (Http::getPacked), runs there; its result or its exception comes back on
  // the app's thread, in the order the answers came.
  template <class R, class Reader>
  static QCoro::Task<R> readAnswer(HttpAnswer answer, Reader reader) {
    AnswerDecoder::Reading<R> reading;
    co_await AnswerDecoder::run(reading, [&] { return reader(Http::plainBody(answer)); });
    co_return reading.take();
  }
  // A course record (a course's, a class's or a quiz's details), GET without a token: 200 -> its `data` read
  // on the decoding thread, else nothing.
  static QCoro::Task<std::optional<struct CourseMain>> courseRecordAt(QString path);

  // ---- session (sign-in, registration, profile) ----

  // POST /login without a token. 200 with `success` true: the decoded body, after a green snackbar titled
  // with the server's message; otherwise the same snackbar in red-accent, and nothing.
  static QCoro::Task<std::optional<nlohmann::json>> login(QString email, QString password);
  // POST /signup without a token. 200: the decoded body; otherwise a red-accent snackbar titled with the
  // whole decoded body, and nothing.
  static QCoro::Task<std::optional<nlohmann::json>> registerUser(QString name, QString email, QString phone,
                                                                 QString password, QString confirmation);
  // GET /user with the stored token. 200: the user record from `data`.
  static QCoro::Task<std::optional<User>> getProfile();

  // ---- end session ----

  // ---- catalogue and cart ----
  // Home lists, GET without a token: 200 -> the records in array order, else nothing. A `data` that is not
  // an array of readable short courses is an unreadable answer.
  static QCoro::Task<std::optional<std::vector<struct TopCategory>>> fetchTopCat();
  static QCoro::Task<std::optional<std::vector<struct Course>>> fetchpopularCat();
  static QCoro::Task<std::optional<std::vector<struct Course>>> fetchPopularClasses();
  // The whole list, set against `shown` (the list on screen, and its search keys) where it is read, on the
  // decoding thread.
  static QCoro::Task<std::optional<struct CourseListUpdate>> fetchallCourse(struct CourseListBasis shown);
  static QCoro::Task<std::optional<std::vector<struct Course>>> fetchAllClass();
  // Catches every error itself (logged with "error : ") and yields nothing.
  static QCoro::Task<std::optional<std::vector<struct Course>>> fetchAllQuizzes();
  // /filter-course?category=C&level=0&language=0&price=P (values encoded).
  static QCoro::Task<std::optional<struct CourseListUpdate>> filterCourse(QString category, QString price,
                                                                          struct CourseListBasis shown);
  // An answer's outcome: accepted (200) or not, with the server's message either way.
  struct Reply {
    bool ok = false;
    QString message;
  };
  // Filter panel reads (no headers): the list on 200, else nothing with the server's message.
  static QCoro::Task<std::pair<Reply, std::optional<struct CategoryList>>> fetchCategories();
  static QCoro::Task<Reply> fetchLevels();
  static QCoro::Task<Reply> fetchLanguagesForFilter();
  // /get-course-details/{id}, without a token.
  static QCoro::Task<std::optional<struct CourseMain>> getCourseDetails(qint64 id);
  // /add-to-cart/{id} with the token.
  static QCoro::Task<Reply> addToCart(qint64 id);
  // POST /buy-now {"id": id} with the token; the decoded body on 200.
  static QCoro::Task<std::pair<Reply, nlohmann::json>> buyNow(qint64 id);
  // POST /submit-review (multipart, hand-built headers): the answer whatever its status.
  static QCoro::Task<HttpAnswer> submitReview(QString courseId, QString review, QString rating);
  // GET /cart-list with the token: 200 -> the entries (each with its course fetched, one after another;
  // a `data` that is not a list gives an empty list), else nothing.
  static QCoro::Task<std::optional<std::vector<struct CartList>>> getCartList();
  // The course of one cart entry, without a token: 200 -> the record, else nothing.
  static QCoro::Task<std::optional<struct CourseMain>> cartCourseDetails(qint64 courseId);
  // POST /apply-coupon {"code","total"} with the token: 200 -> the decoded body.
  static QCoro::Task<std::optional<nlohmann::json>> couponApply(QString code, QString total);
  // GET /remove-to-cart/{id} with the token: 200 -> the body's message as JSON text.
  static QCoro::Task<std::optional<QString>> remoteCartRemove(qint64 id);
  // ---- end catalogue and cart ----

  // ---- places (billing address and profile) ----
  // GET /countries, /states/{country id}, /cities/{state id} with the token: 200 -> the places of `data`
  // (a list that does not read is an unreadable answer); otherwise nothing, with the server's message
  // written as text. Each caller shows a refusal its own way.
  static QCoro::Task<std::pair<Reply, std::optional<struct CountryList>>> getCountries();
  static QCoro::Task<std::pair<Reply, std::optional<struct CountryList>>> getStates(qint64 countryId);
  static QCoro::Task<std::pair<Reply, std::optional<struct CountryList>>> getCities(qint64 stateId);
  // The envelope's `message` written as text: a text as it is, another value as its JSON, none as empty.
  static QString messageText(const nlohmann::json& envelope);
  // ---- end places ----

  // ---- learning (my courses, classes, quizzes; the enrolled course) ----
  // The student's own lists, GET with the token: 200 -> the entries (an empty list when `data` is null),
  // else nothing with the server's message. A `data` that is not a list of readable entries is an
  // unreadable answer.
  static QCoro::Task<std::pair<Reply, std::optional<std::vector<struct MyCourseModel>>>> fetchMyCourse();
  static QCoro::Task<std::pair<Reply, std::optional<std::vector<struct MyClassModel>>>> fetchAllMyClass();
  static QCoro::Task<std::pair<Reply, std::optional<std::vector<struct MyQuizModel>>>> fetchAllMyQuizzes();
  // /get-course-details/{id}, without a token.
  static QCoro::Task<std::optional<struct CourseMain>> getMyCourseDetails(qint64 id);
  // POST /comment (multipart, hand-built headers): `course_id` and `comment` as given; the answer whatever
  // its status.
  static QCoro::Task<HttpAnswer> submitComment(QString courseId, QString comment);
  // /get-lesson-quiz-details/{id}, without a token: the quiz as a course record.
  static QCoro::Task<std::optional<struct CourseMain>> getLessonQuizDetails(qint64 id);
  // POST /quiz-start/{first}/{second} with the token, no body: 200 -> the opened attempt.
  static QCoro::Task<std::optional<struct QuizStartModel>> startQuiz(qint64 first, qint64 second);
  // ---- end learning ----

  // ---- live classes ----
  // /get-class-details/{id}, without a token: the class as a course record (its `class` member holds the
  // class and its meetings).
  static QCoro::Task<std::optional<struct CourseMain>> getClassDetails(qint64 id);
  // GET /get-bbb-start-url/{meeting}/{name} with the token, both values one encoded path segment each;
  // the answer whatever its status.
  static QCoro::Task<HttpAnswer> getBbbStartUrl(QString meetingId, QString userName);
  // ---- end live classes ----

  // ---- checkout and payments ----
  // GET /my-billing-address with the token: 200 -> the saved addresses (one without a country makes the
  // whole list unreadable); otherwise nothing, with the server's message.
  static QCoro::Task<std::pair<Reply, std::optional<std::vector<struct MyAddress>>>> getMyAddress();
  // GET /payment-gateways without a token: 200 -> the gateways this client knows, in the server's order.
  static QCoro::Task<std::optional<std::vector<struct PaymentListModel>>> getPaymentList();
  // POST /make-order, multipart with the hand-built headers: the answer whatever its status.
  static QCoro::Task<HttpAnswer> makeOrder(QList<QPair<QString, QString>> fields);
  // POST /make-payment/{gateway}, one field `response`: the answer whatever its status.
  static QCoro::Task<HttpAnswer> makePayment(QString gateway, QString response);
  // An SSLCommerz payment session for the order of `tracking`: the answer holds the payment page's address.
  static QCoro::Task<HttpAnswer> makeOrderSsl(QString tracking);
  // POST /paytm-order-generate, multipart (`user_id`, `amount`, `currency` "INR", `order_id`) with the token and
  // no ApiKey: the answer whatever its status (the transaction token in it).
  static QCoro::Task<HttpAnswer> getPayTMTxnToken(QString amount, QString orderId, QString userId);
  // ---- end checkout and payments ----

  // ---- quizzes ----
  // POST /quiz-single-submit with the token and the answer's JSON body: true exactly for a 200. With a
  // time-out, an answer that does not come in that time is a NetworkError.
  static QCoro::Task<bool> singleAnswerSubmit(QByteArray body, int timeoutMs = 0);
  // POST /quiz-final-submit with the token and the final body: true for a 200, otherwise nothing.
  static QCoro::Task<std::optional<bool>> finalQuizSubmit(QByteArray body);
  // POST /quiz-result-preview/{id} with the token, no body: 200 -> the attempt as evaluated.
  static QCoro::Task<std::optional<struct QuizResultModel>> questionResult(QString quizTestId);
  // POST /quiz-result/{course}/{quiz} with the token, no body: 200 -> every attempt with its score line.
  static QCoro::Task<std::optional<struct MyQuizResultsModel>> getQuizResult(QString courseId, QString quizId);
  // /get-quiz-details/{id}, without a token: the quiz as a course record.
  static QCoro::Task<std::optional<struct CourseMain>> getQuizDetails(qint64 id);
  // ---- end quizzes ----
};
