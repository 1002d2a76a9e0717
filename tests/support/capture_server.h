#pragma once
// The tests' own capture server on 127.0.0.1: the analytics capture API the
// game speaks (POST /i/v1/analytics/events, PostHog's capture v1), enough of
// it to check what arrives. It reads each request whole (a gzip body
// inflated; support/http_request_reader.h), checks the bearer token, and answers by its mode: results per
// event (ok, or drop for the event names in dropNames), a status of the
// test's choosing, a slow answer, garbage, an answer too big to read, or no
// answer at all (the connection closed at once).
//
// Events are kept by uuid in the order they first arrived; arrivals() counts
// every copy, so a test sees both what was lost and what came twice.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/http_request_reader.h"

namespace testsupport {

class CaptureServer {
 public:
  enum class Mode { Results, Status, Slow, Garbage, Oversized, Hangup };
  static constexpr const char* kKey = "phc_test_token";

  // On `port` (0: a free one), so that a test can bring a server back where one was.
  explicit CaptureServer(int port = 0) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd_, 64);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { Accept(); });
  }
  ~CaptureServer() {
    stopping_ = true;
    acceptor_.join();
    for (auto& t : workers_) t.join();
    ::close(fd_);
  }

  // A loopback port nothing listens on (yet).
  static int UnusedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
  }

  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int port() const { return port_; }

  void SetMode(Mode mode, int status = 200) {
    std::lock_guard lock(mutex_);
    mode_ = mode;
    status_ = status;
  }
  void DropNames(std::set<std::string> names) {
    std::lock_guard lock(mutex_);
    drop_names_ = std::move(names);
  }

  // The stored events (each the event object as sent), first arrival order.
  std::vector<nlohmann::json> Events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  std::size_t Arrivals() const {
    std::lock_guard lock(mutex_);
    return arrivals_;
  }
  int Requests() const { return requests_; }
  // The headers of the last request, names in lower case.
  std::map<std::string, std::string> LastHeaders() const {
    std::lock_guard lock(mutex_);
    return last_headers_;
  }

  bool WaitFor(std::size_t events, std::chrono::milliseconds limit) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      if (Events().size() >= events) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return Events().size() >= events;
  }

 private:
  void Accept() {
    while (!stopping_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      std::lock_guard lock(mutex_);
      workers_.emplace_back([this, c] {
        Serve(c);
        ::shutdown(c, SHUT_RDWR);
        ::close(c);
      });
    }
  }

  static std::string Inflate(const std::string& in) {
    z_stream z{};
    if (inflateInit2(&z, 15 + 16) != Z_OK) return {};
    std::string out;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    char buf[16384];
    int r = Z_OK;
    while (r == Z_OK) {
      z.next_out = reinterpret_cast<Bytef*>(buf);
      z.avail_out = sizeof buf;
      r = inflate(&z, Z_NO_FLUSH);
      out.append(buf, sizeof buf - z.avail_out);
    }
    inflateEnd(&z);
    return r == Z_STREAM_END ? out : std::string();
  }

  void Send(int c, int status, const std::string& body) {
    const std::string out = "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Type: application/json\r\n" +
                            "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    std::size_t sent = 0;
    while (sent < out.size() && !stopping_) {
      const ssize_t n = ::send(c, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<std::size_t>(n);
    }
  }

  void Serve(int c) {
    const auto received = ReadRequest(
        c,
        [c](char* data, std::size_t size, short& wait) -> long {
          const ssize_t n = ::recv(c, data, size, MSG_DONTWAIT);
          if (n > 0) return static_cast<long>(n);
          if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            wait = POLLIN;
            return 0;
          }
          return -1;
        },
        std::chrono::seconds(10), [this] { return stopping_.load(); });
    if (!received) return;
    const std::string& head = received->head;
    std::string body = received->body;
    auto headers = received->headers;
    ++requests_;
    Mode mode;
    int status;
    std::set<std::string> drops;
    {
      std::lock_guard lock(mutex_);
      last_headers_ = headers;
      mode = mode_;
      status = status_;
      drops = drop_names_;
    }
    if (mode == Mode::Hangup) return;
    if (mode == Mode::Status) return Send(c, status, R"({"error":"test","error_description":"as the test asks"})");
    if (head.rfind("POST /i/v1/analytics/events ", 0) != 0) return Send(c, 404, "{}");
    if (headers["authorization"] != std::string("Bearer ") + kKey)
      return Send(c, 401, R"({"error":"invalid_api_token"})");
    if (headers["content-encoding"] == "gzip") body = Inflate(body);
    const nlohmann::json batch = nlohmann::json::parse(body, nullptr, false);
    if (!batch.is_object() || !batch.contains("batch") || !batch["batch"].is_array() || !batch.contains("created_at"))
      return Send(c, 400, R"({"error":"invalid_batch"})");
    nlohmann::json results = nlohmann::json::object();
    {
      std::lock_guard lock(mutex_);
      for (const auto& e : batch["batch"]) {
        const std::string uuid = e.value("uuid", "");
        ++arrivals_;
        if (drops.count(e.value("event", ""))) {
          results[uuid] = {{"result", "drop"}, {"details", "event_restriction_drop"}};
          continue;
        }
        if (seen_.insert(uuid).second) events_.push_back(e);
        results[uuid] = {{"result", "ok"}};
      }
    }
    if (mode == Mode::Slow) {
      // Stored, but the answer comes after the client stopped waiting.
      for (int k = 0; k < 300 && !stopping_; ++k) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      return;
    }
    if (mode == Mode::Garbage) return Send(c, 200, "<html>not what you expect</html>");
    if (mode == Mode::Oversized)
      return Send(c, 200, std::string(3 << 20, ' ') + nlohmann::json{{"results", results}}.dump());
    Send(c, 200, nlohmann::json{{"results", results}}.dump());
  }

  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  std::vector<std::thread> workers_;
  mutable std::mutex mutex_;
  Mode mode_ = Mode::Results;
  int status_ = 200;
  std::set<std::string> drop_names_;
  std::vector<nlohmann::json> events_;
  std::set<std::string> seen_;
  std::size_t arrivals_ = 0;
  std::atomic<int> requests_{0};
  std::map<std::string, std::string> last_headers_;
};

}  // namespace testsupport
