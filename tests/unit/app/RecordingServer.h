// An in-process HTTP server on 127.0.0.1 (a free port) that records every request (method, path, headers,
// body, multipart fields) and answers from a table set by the test.
#pragma once

#include <httplib.h>

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct RecordedRequest {
  std::string method, path, query, body;
  std::multimap<std::string, std::string> headers;
  std::map<std::string, std::string> fields;  // multipart text fields
  bool hasHeader(const std::string& name) const { return headers.count(name) > 0; }
  std::string header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
  }
};

class RecordingServer {
 public:
  RecordingServer() {
    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
      RecordedRequest r{req.method, req.path, {}, req.body, {}, {}};
      for (const auto& [k, v] : req.headers) r.headers.emplace(k, v);
      for (const auto& [k, v] : req.params) r.query += k + "=" + v + "&";
      for (const auto& [k, f] : req.files) r.fields[k] = f.content;
      std::lock_guard lock(mutex_);
      requests_.push_back(r);
      auto it = answers_.find(req.path);
      if (it == answers_.end()) {
        res.status = 404;
        res.set_content("{\"message\":\"not found\"}", "application/json");
      } else {
        res.status = it->second.first;
        res.set_content(it->second.second, "application/json");
      }
    };
    server_.set_keep_alive_max_count(1);
    server_.set_keep_alive_timeout(1);
    server_.Get(".*", handler);
    server_.Post(".*", handler);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ~RecordingServer() {
    server_.stop();
    thread_.join();
  }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
  void answer(const std::string& path, int status, const std::string& body) {
    std::lock_guard lock(mutex_);
    answers_[path] = {status, body};
  }
  std::vector<RecordedRequest> requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  // The requests to one path, in order.
  std::vector<RecordedRequest> requestsTo(const std::string& path) {
    std::vector<RecordedRequest> out;
    for (const auto& r : requests())
      if (r.path == path) out.push_back(r);
    return out;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    requests_.clear();
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::map<std::string, std::pair<int, std::string>> answers_;
  std::vector<RecordedRequest> requests_;
};
