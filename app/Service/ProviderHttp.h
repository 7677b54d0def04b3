// Requests to a payment provider's own interface (not the LMS server): the absolute address, only the
// headers given, and the body as given; sent at most once, like every request. Its outcome says nothing about
// whether the LMS server can be reached.
#pragma once

#include "Http.h"

namespace Http {

QCoro::Task<HttpAnswer> send(QString url, QByteArray verb, QList<QPair<QByteArray, QByteArray>> headers,
                             QByteArray body = {});

}  // namespace Http
