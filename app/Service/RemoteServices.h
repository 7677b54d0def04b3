// One static operation per endpoint of the LMS server. Each yields nothing (std::nullopt) for an answer
// other than 200 and the record for 200; network failures and unreadable answers are exceptions
// (NetworkError, UnreadableAnswer) for the caller to catch.
#pragma once

#include "Http.h"

#include "utils/ValueKinds.h"

#include <nlohmann/json.hpp>

#include <optional>

class RemoteServices {
 public:
  // The decoded body; a body that is not JSON is an unreadable answer.
  static nlohmann::json decode(const QByteArray& body);
  // The envelope's `data` (null when absent).
  static const nlohmann::json& dataOf(const nlohmann::json& envelope);
  // Builds a record, turning a record error into an unreadable answer.
  template <class F>
  static auto read(F&& reader) -> decltype(reader()) {
    try {
      return reader();
    } catch (const vk::RecordError& e) {
      throw UnreadableAnswer(e.what());
    }
  }

  // ---- session (sign-in, registration, profile) ----

  // ---- end session ----

  // ---- catalogue and cart ----

  // ---- end catalogue and cart ----
};
