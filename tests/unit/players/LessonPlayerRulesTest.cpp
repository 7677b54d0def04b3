/*
 * Checks the pure rules behind a lesson's PDF screen by feeding tables of inputs to free functions
 * and comparing the results. No network, file or widget is involved, and the tests share nothing
 * but one sample PDF opening. The rules build on one another: a download's outcome depends on
 * whether its first bytes carry the PDF mark, and a page label is made from the page that a move
 * has already clamped. Failure messages print the row's inputs or name, so a broken row can be
 * found inside its loop.
 */
#include "LessonPlayerRules.h"

#include <gtest/gtest.h>

using namespace LessonPlayerRules;

namespace {

const QByteArray kPdf = "%PDF-1.4\n1 0 obj\n";

TEST(PdfOutcome, EachWayADownloadEnds) {
  struct Case {
    const char* what;
    PdfAnswer answer;
    FailureReason expected;
  };
  // The two flags after the status are a refused certificate and a broken-off transfer, then come
  // the bytes received, the bytes announced (-1 when unknown) and the body's start. The sizes are
  // set by hand and need not match the sample's length.
  const Case cases[] = {
      {"a whole PDF", {200, false, false, 5000, 5000, kPdf}, FailureReason::None},
      {"a PDF without a length", {200, false, false, 5000, -1, kPdf}, FailureReason::None},
      {"bytes before the mark", {200, false, false, 5000, 5000, "\xef\xbb\xbf\n" + kPdf}, FailureReason::None},
      {"no answer", {0, false, false, 0, -1, {}}, FailureReason::Offline},
      {"a refused certificate", {0, true, false, 0, -1, {}}, FailureReason::Certificate},
      {"not found", {404, false, false, 120, 120, "{\"message\":\"Not Found\"}"}, FailureReason::ServerError},
      {"a server error with a PDF body", {500, false, false, 5000, 5000, kPdf}, FailureReason::ServerError},
      {"a redirect left unfollowed", {302, false, false, 0, 0, {}}, FailureReason::ServerError},
      {"cut short", {200, false, true, 2000, 5000, kPdf}, FailureReason::Offline},
      {"shorter than announced", {200, false, false, 2000, 5000, kPdf}, FailureReason::Offline},
      {"an HTML page", {200, false, false, 300, 300, "<!doctype html><html>"}, FailureReason::Unreadable},
      {"an empty body", {200, false, false, 0, 0, {}}, FailureReason::Unreadable},
  };
  for (const Case& c : cases) EXPECT_EQ(pdfOutcome(c.answer), c.expected) << c.what;
}

TEST(PdfOutcome, TheMarkCountsOnlyInTheFirstKilobyte) {
  // The five-byte mark must end within 1024 bytes: 1019 + 5 = 1024 passes, 1020 + 5 = 1025 does
  // not.
  EXPECT_TRUE(looksLikePdf(QByteArray(1019, ' ') + "%PDF-"));
  EXPECT_FALSE(looksLikePdf(QByteArray(1020, ' ') + "%PDF-"));
  EXPECT_FALSE(looksLikePdf("%PDF"));
}

TEST(LoadFraction, FilledToThePartReceivedOrSpinning) {
  struct Case {
    qint64 received, total;
    double expected;
  };
  // Too many bytes are held at 1.0, as with 150 of 100, and a total of zero or less gives -1,
  // which stands for "no known fraction".
  const Case cases[] = {{0, 100, 0.0}, {25, 100, 0.25}, {100, 100, 1.0}, {150, 100, 1.0},
                        {10, 0, -1.0}, {10, -1, -1.0}, {0, -1, -1.0}};
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(loadFraction(c.received, c.total), c.expected) << c.received << " of " << c.total;
}

TEST(Zoom, StepsStayInsideTheirRange) {
  struct Case {
    double current;
    int direction;
    double expected;
  };
  // A zoom between steps goes to its neighbour, so 1.1 moves to 1.25 or 1.0. One outside the range
  // is pulled to the nearest end, even with direction 0: 7.0 becomes 4.0.
  const Case cases[] = {
      {1.0, 1, 1.25}, {1.0, -1, 0.75}, {0.5, -1, 0.5},  {4.0, 1, 4.0},  {2.0, 1, 3.0},
      {1.1, 1, 1.25}, {1.1, -1, 1.0},  {9.0, -1, 4.0}, {0.1, 1, 0.5},  {7.0, 0, 4.0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(stepZoom(c.current, c.direction), c.expected) << c.current << " " << c.direction;
  // Every step is reached from the smallest one by steps up, and back.
  double z = zoomSteps().front();
  // The assignment inside the check carries z into the next pass, so a wrong step also shows in
  // the passes after it.
  for (int i = 1; i < int(zoomSteps().size()); ++i) EXPECT_DOUBLE_EQ(z = stepZoom(z, 1), zoomSteps()[i]);
  for (int i = int(zoomSteps().size()) - 2; i >= 0; --i) EXPECT_DOUBLE_EQ(z = stepZoom(z, -1), zoomSteps()[i]);
}

TEST(Pages, MovesAndLabels) {
  struct Case {
    int current, step, count, expected;
    const char* label;
  };
  // Pages count from 0 and labels from 1. An empty document gives page 0 with an empty label, and
  // a huge step back stops at page 0.
  const Case cases[] = {
      {0, 1, 3, 1, "2 / 3"},  {2, 1, 3, 2, "3 / 3"},   {0, -1, 3, 0, "1 / 3"}, {1, 10, 3, 2, "3 / 3"},
      {0, 0, 1, 0, "1 / 1"},  {5, 0, 3, 2, "3 / 3"},   {0, 1, 0, 0, ""},       {0, -1, 0, 0, ""},
      {1, -2147483647, 4, 0, "1 / 4"},
  };
  for (const Case& c : cases) {
    const int page = movePage(c.current, c.step, c.count);
    EXPECT_EQ(page, c.expected) << c.current << " + " << c.step << " of " << c.count;
    EXPECT_EQ(pageLabel(page, c.count), QString::fromUtf8(c.label));
  }
}

}  // namespace

TEST(PdfNames, TheTitleAsOneSafeNameNumberedWhenTaken) {
  struct Case {
    QString title;
    int n;
    QString name;
  };
  const Case cases[] = {
      {"Lesson 1", 0, "Lesson 1.pdf"},
      {"Lesson 1", 1, "Lesson 1 (1).pdf"},
      {"Lesson 1", 12, "Lesson 1 (12).pdf"},
      {"  Lesson 1  ", 0, "Lesson 1.pdf"},
      {"Unit 2/../Lesson 3", 0, "Unit 2_.._Lesson 3.pdf"},
      {"../../.bashrc", 0, ".._.._.bashrc.pdf"},
      {"a:b*c?", 0, "a_b_c_.pdf"},
      {"", 0, "_.pdf"},
      {"   ", 2, "_ (2).pdf"},
      {QString::fromUtf8("الدرس الأول"), 1, QString::fromUtf8("الدرس الأول (1).pdf")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LessonPlayerRules::pdfFileName(c.title, c.n), c.name) << c.title.toStdString() << " " << c.n;

  // A title too long for one name is cut, and the number still fits.
  const QString longTitle(400, QChar(0x0628));  // two bytes each
  for (int n : {0, 1, 100}) {
    const QString name = LessonPlayerRules::pdfFileName(longTitle, n);
    EXPECT_LE(name.toUtf8().size(), 240) << n;
    EXPECT_TRUE(name.endsWith(n ? QStringLiteral(" (%1).pdf").arg(n) : QStringLiteral(".pdf"))) << n;
  }
  // If the cut removed the number, the taken name would come back unchanged and no free one could
  // be found.
  EXPECT_NE(LessonPlayerRules::pdfFileName(longTitle, 0), LessonPlayerRules::pdfFileName(longTitle, 1));
}
