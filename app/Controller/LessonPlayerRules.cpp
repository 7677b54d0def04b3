/*
 * Holds the decisions behind the lesson players: judging a finished PDF download, filling the
 * loading circle, stepping zoom and pages, and naming a saved copy. The functions keep no state
 * between calls; zoom stepping reads one shared step table, and the page label reuses the page
 * clamp.
 */
#include "LessonPlayerRules.h"

#include "Controller/DownloadRules.h"

#include <algorithm>

namespace LessonPlayerRules {

bool looksLikePdf(const QByteArray& head) { return head.left(1024).contains("%PDF-"); }

FailureReason pdfOutcome(const PdfAnswer& a) {
  // Status 0 is settled first because without an answer there is no length or content to judge.
  if (a.status == 0) return a.certificate ? FailureReason::Certificate : FailureReason::Offline;
  if (a.status != 200) return FailureReason::ServerError;
  if (a.cutShort || (a.announced >= 0 && a.received < a.announced)) return FailureReason::Offline;
  if (a.received <= 0 || !looksLikePdf(a.head)) return FailureReason::Unreadable;
  return FailureReason::None;
}

double loadFraction(qint64 received, qint64 total) {
  if (total <= 0) return -1.0;
  return std::clamp(static_cast<double>(received) / static_cast<double>(total), 0.0, 1.0);
}

const QList<double>& zoomSteps() {
  static const QList<double> steps{0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};
  return steps;
}

double stepZoom(double current, int direction) {
  const QList<double>& steps = zoomSteps();
  if (direction > 0) {
    // The 1e-9 margin stops a value that equals a step up to rounding from returning that same
    // step: 1.0 and 1.1 both go up to 1.25.
    for (double s : steps)
      if (s > current + 1e-9) return s;
    return steps.back();
  }
  if (direction < 0) {
    for (auto it = steps.rbegin(); it != steps.rend(); ++it)
      if (*it < current - 1e-9) return *it;
    return steps.front();
  }
  return std::clamp(current, steps.front(), steps.back());
}

int movePage(int current, int step, int count) {
  if (count <= 0) return 0;
  // Added in 64 bits, so a large step cannot overflow int before the clamp.
  const long long target = static_cast<long long>(current) + step;
  return static_cast<int>(std::clamp<long long>(target, 0, count - 1));
}

QString pageLabel(int current, int count) {
  if (count <= 0) return {};
  return QStringLiteral("%1 / %2").arg(movePage(current, 0, count) + 1).arg(count);
}

QString pdfFileName(const QString& title, int n) {
  QString base = title.trimmed();
  if (base.isEmpty()) base = QStringLiteral("_");
  // The title's safe form (cut to the longest name allowed), then room made for the number.
  QString stem = DownloadRules::safeFileName(base + QStringLiteral(".pdf"));
  stem.chop(4);
  const QString tail = (n > 0 ? QStringLiteral(" (%1)").arg(n) : QString()) + QStringLiteral(".pdf");
  // The limit counts UTF-8 bytes, not characters. A high surrogate left at the end is cut too, so
  // no half pair remains.
  while (!stem.isEmpty() && (stem + tail).toUtf8().size() > 240) {
    stem.chop(1);
    if (!stem.isEmpty() && stem.back().isHighSurrogate()) stem.chop(1);
  }
  return DownloadRules::safeFileName(stem + tail);
}

}  // namespace LessonPlayerRules
