// An in-process HTTP server on 127.0.0.1 (a free port) that records every request (method, path, headers,
// body, multipart fields) and answers from a table set by the test.
#pragma once

#include <httplib.h>

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct RecordedPart {
  std::string name, filename, contentType, content;
};

struct RecordedRequest {
  std::string method, path, query, body;
  std::string target;  // the request line's address as sent (percent-encoding kept)
  std::multimap<std::string, std::string> headers;
  std::map<std::string, std::string> fields;  // multipart text fields
  std::vector<std::string> fieldOrder;         // their names in the order they were sent
  std::vector<RecordedPart> parts;             // every part (a file's name and type too), in that order
  bool hasHeader(const std::string& name) const { return headers.count(name) > 0; }
  std::string header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
  }
};

class RecordingServer {
 public:
  RecordingServer() {
    auto handler = [this](const httplib::Request& req, httplib::Response& res, RecordedRequest r) {
      r.method = req.method;
      r.path = req.path;
      r.target = req.target;
      for (const auto& [k, v] : req.headers) r.headers.emplace(k, v);
      for (const auto& [k, v] : req.params) r.query += k + "=" + v + "&";
      int delay = 0;
      {
        std::lock_guard lock(mutex_);
        requests_.push_back(r);
        auto d = delays_.find(req.path);
        if (d != delays_.end()) delay = d->second;
      }
      // A slow answer (the other requests are answered meanwhile).
      if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
      std::lock_guard lock(mutex_);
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
    server_.Get(".*", [handler](const httplib::Request& req, httplib::Response& res) {
      handler(req, res, RecordedRequest{});
    });
    // Bodies are read here so that multipart fields keep the order they were sent in.
    server_.Post(".*", [handler](const httplib::Request& req, httplib::Response& res,
                                 const httplib::ContentReader& read) {
      RecordedRequest r;
      if (req.is_multipart_form_data()) {
        read(
            [&](const httplib::MultipartFormData& part) {
              r.fieldOrder.push_back(part.name);
              r.fields[part.name];
              r.parts.push_back({part.name, part.filename, part.content_type, {}});
              return true;
            },
            [&](const char* data, std::size_t size) {
              r.fields[r.fieldOrder.back()].append(data, size);
              r.parts.back().content.append(data, size);
              return true;
            });
      } else {
        read([&](const char* data, std::size_t size) {
          r.body.append(data, size);
          return true;
        });
      }
      handler(req, res, std::move(r));
    });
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
  // Answers to `path` wait this long first.
  void delay(const std::string& path, int ms) {
    std::lock_guard lock(mutex_);
    delays_[path] = ms;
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
  std::map<std::string, int> delays_;
  std::vector<RecordedRequest> requests_;
};
