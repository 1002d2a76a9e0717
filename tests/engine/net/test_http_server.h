#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests: a listening socket on a free
// port, one thread accepting, one thread per connection. Routes are plain
// functions that write whatever they like to the socket, so a test can serve
// well-formed responses as easily as broken ones. Every connection is closed
// after one response.
//
// The bytes of a connection go through a Stream: the socket itself here, a
// TLS session on it in test_tls_server.h, so the same routes serve both.
//
// Requests are read by support/http_request_reader.h, as the capture server
// reads them. Header-only so that both engine_tests and game_tests can use it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/http_request_reader.h"

namespace test_http {

class TestHttpServer;

// The bytes of one connection. Each call is one attempt that does not block:
// > 0 bytes moved; 0 nothing yet, try again once the socket is ready for
// `wait` (POLLIN or POLLOUT); < 0 the connection is over.
class Stream {
 public:
  virtual ~Stream() = default;
  virtual long TryRead(char* data, std::size_t size, short& wait) = 0;
  virtual long TryWrite(const char* data, std::size_t size, short& wait) = 0;
};

class PlainStream : public Stream {
 public:
  explicit PlainStream(int fd) : fd_(fd) {}
  long TryRead(char* data, std::size_t size, short& wait) override {
    return Result(::recv(fd_, data, size, MSG_DONTWAIT), POLLIN, wait);
  }
  long TryWrite(const char* data, std::size_t size, short& wait) override {
    return Result(::send(fd_, data, size, MSG_DONTWAIT | MSG_NOSIGNAL), POLLOUT, wait);
  }

 private:
  static long Result(ssize_t n, short events, short& wait) {
    if (n > 0) return static_cast<long>(n);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
      wait = events;
      return 0;
    }
    return -1;
  }
  int fd_;
};

// Makes the stream of an accepted socket.
using StreamFactory = std::function<std::unique_ptr<Stream>(int fd)>;

// One accepted connection, as a route handler sees it.
class Connection {
 public:
  Connection(int fd, Stream& stream, TestHttpServer& server, std::string path, std::string head = {})
      : fd_(fd), stream_(stream), server_(server), path_(std::move(path)), head_(std::move(head)) {}
  const std::string& path() const { return path_; }
  // The request line and headers as received.
  const std::string& head() const { return head_; }
  // False once the client went away or the server is stopping.
  bool Send(std::string_view bytes);
  // Sleeps, but wakes early when the server stops; false then.
  bool Sleep(std::chrono::milliseconds ms);
  bool Stopping() const;

 private:
  int fd_;
  Stream& stream_;
  TestHttpServer& server_;
  std::string path_;
  std::string head_;
};

using Handler = std::function<void(Connection&)>;

inline std::string ReasonOf(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

// A whole response with a correct Content-Length.
inline std::string Response(int status, std::string_view body, const std::vector<std::string>& headers = {}) {
  std::string out = "HTTP/1.1 " + std::to_string(status) + " " + ReasonOf(status) + "\r\n";
  out += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n";
  for (const auto& h : headers) out += h + "\r\n";
  out += "\r\n";
  out += body;
  return out;
}

class TestHttpServer {
 public:
  // `scheme` is what Base() names; `streams` makes each connection's stream
  // (plain bytes when empty).
  explicit TestHttpServer(StreamFactory streams = {}, std::string scheme = "http")
      : streams_(std::move(streams)), scheme_(std::move(scheme)) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listen_fd_ < 0) throw std::runtime_error("test server: socket failed");
    int yes = 1;
    ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_fd_, 16) != 0)
      throw std::runtime_error("test server: bind/listen failed");
    socklen_t len = sizeof addr;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { AcceptLoop(); });
  }

  ~TestHttpServer() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    acceptor_.join();
    for (auto& t : workers_) t.join();
    ::close(listen_fd_);
  }

  int port() const { return port_; }
  std::string Base() const { return scheme_ + "://127.0.0.1:" + std::to_string(port_); }
  std::string Url(const std::string& path) const { return Base() + path; }

  void Route(const std::string& path, Handler handler) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(handler);
  }
  // A fixed, well-formed response.
  void Serve(const std::string& path, int status, std::string body, std::vector<std::string> headers = {}) {
    std::string bytes = Response(status, body, headers);
    Route(path, [bytes](Connection& c) { c.Send(bytes); });
  }
  int Hits(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = hits_.find(path);
    return it == hits_.end() ? 0 : it->second;
  }

  // A loopback port that nothing listens on (a connection there is refused).
  static int UnusedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
  }

 private:
  friend class Connection;

  bool IsStopping() const {
    std::lock_guard lock(mutex_);
    return stopping_;
  }

  void AcceptLoop() {
    while (!IsStopping()) {
      pollfd p{listen_fd_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      int fd = ::accept(listen_fd_, nullptr, nullptr);
      if (fd < 0) continue;
      std::lock_guard lock(mutex_);
      workers_.emplace_back([this, fd] { Handle(fd); });
    }
  }

  void Handle(int fd) {
    std::unique_ptr<Stream> stream = streams_ ? streams_(fd) : std::make_unique<PlainStream>(fd);
    const auto request = testsupport::ReadRequest(
        fd, [&stream](char* data, std::size_t size, short& wait) { return stream->TryRead(data, size, wait); },
        std::chrono::seconds(5), [this] { return IsStopping(); });
    if (!request) {
      stream.reset();
      ::shutdown(fd, SHUT_RDWR);
      ::close(fd);
      return;
    }
    const std::string path = request->Path();
    Handler handler;
    {
      std::lock_guard lock(mutex_);
      ++hits_[path];
      if (auto it = routes_.find(path); it != routes_.end()) handler = it->second;
    }
    Connection connection(fd, *stream, *this, path, request->head);
    if (handler) {
      handler(connection);
    } else {
      connection.Send(Response(404, "no route"));
    }
    stream.reset();  // a TLS stream says goodbye on the socket
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
  }

  StreamFactory streams_;
  std::string scheme_;
  int listen_fd_ = -1;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::map<std::string, Handler> routes_;
  std::map<std::string, int> hits_;
  std::thread acceptor_;
  std::vector<std::thread> workers_;
};

inline bool Connection::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    if (Stopping()) return false;
    short wait = 0;
    const long n = stream_.TryWrite(bytes.data(), bytes.size(), wait);
    if (n < 0) return false;
    if (n == 0) {
      pollfd p{fd_, wait, 0};
      ::poll(&p, 1, 20);
      continue;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

inline bool Connection::Stopping() const { return server_.IsStopping(); }

inline bool Connection::Sleep(std::chrono::milliseconds ms) {
  std::unique_lock lock(server_.mutex_);
  return !server_.wake_.wait_for(lock, ms, [&] { return server_.stopping_; });
}

}  // namespace test_http
