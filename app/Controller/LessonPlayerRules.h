// The rules of the lesson players: what a fetched document is worth, the loading circle, the pages and
// the zoom of the PDF viewer.
#pragma once

#include "Service/LoadState.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace LessonPlayerRules {

// How a document download ended, as the network layer reports it.
struct PdfAnswer {
  int status = 0;             // the HTTP status; 0 when no answer came
  bool certificate = false;   // no answer because the server's certificate did not validate
  bool cutShort = false;      // an answer began but its body did not arrive whole
  qint64 received = 0;        // bytes written to the file
  qint64 announced = -1;      // the announced length; -1 when none was given
  QByteArray head;            // the first bytes of the body
};

// Why the document cannot be shown, or FailureReason::None when it can: no answer (Offline or
// Certificate), a status other than 200 (ServerError), a body cut short or shorter than announced
// (Offline), a body that is not a PDF, such as an HTML page or nothing at all (Unreadable).
FailureReason pdfOutcome(const PdfAnswer& answer);

// Whether the bytes begin a PDF: its "%PDF-" mark within the first 1024 bytes (the format allows some
// bytes before it).
bool looksLikePdf(const QByteArray& head);

// The loading circle's fill: received ÷ total in [0, 1], or -1 (spinning) when the total is unknown.
double loadFraction(qint64 received, qint64 total);

// The zoom steps of the viewer, smallest first; the middle one (1.0) is the page's own size.
const QList<double>& zoomSteps();
// The next step up (direction > 0) or down (direction < 0) from `current`, kept inside the steps; a
// `current` between two steps goes to the neighbour in that direction.
double stepZoom(double current, int direction);

// The page index after moving `step` pages from `current` in a document of `count` pages (kept inside
// it; 0 for an empty document).
int movePage(int current, int step, int count);
// "3 / 12" for the page index 2 of 12 pages; empty for an empty document.
QString pageLabel(int current, int count);

// The name a saved copy of the document takes: the title reduced to one safe file name with ".pdf", and
// for n > 0 the n-th free alternative ("Lesson 1 (1).pdf") when that name is taken.
QString pdfFileName(const QString& title, int n = 0);

}  // namespace LessonPlayerRules

// The rules for QML.
class PlayerRules : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  using QObject::QObject;
  Q_INVOKABLE static double stepZoom(double current, int direction) { return LessonPlayerRules::stepZoom(current, direction); }
  Q_INVOKABLE static bool canZoom(double current, int direction) {
    return !qFuzzyCompare(LessonPlayerRules::stepZoom(current, direction), current);
  }
  Q_INVOKABLE static int movePage(int current, int step, int count) { return LessonPlayerRules::movePage(current, step, count); }
  Q_INVOKABLE static QString pageLabel(int current, int count) { return LessonPlayerRules::pageLabel(current, count); }
};
