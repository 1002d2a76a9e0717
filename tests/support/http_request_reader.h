#pragma once
// One HTTP/1.1 request read off a connection, for the tests' servers
// (test_http::TestHttpServer, plain and TLS, and CaptureServer): the request
// line and headers up to the blank line, then the body of the length their
// Content-Length names (none without one).
//
// The bytes come from `read`, one attempt that does not block: > 0 bytes
// read; 0 nothing yet, try again once the socket `fd` is ready for `wait`
// (POLLIN, or POLLOUT where a TLS session must write first); < 0 the
// connection is over.
#include <poll.h>

#include <cctype>
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace testsupport {

struct ReceivedRequest {
  std::string head;  // the request line and headers as received, without the blank line
  std::string body;
  std::map<std::string, std::string> headers;  // names in lower case

  std::string Method() const { return head.substr(0, head.find(' ')); }
  std::string Path() const {
    const auto from = head.find(' ');
    if (from == std::string::npos) return {};
    const auto to = head.find_first_of(" \r", from + 1);
    return head.substr(from + 1, to == std::string::npos ? std::string::npos : to - from - 1);
  }
};

using TryRead = std::function<long(char* data, std::size_t size, short& wait)>;

// The header lines of `head` (its first line, the request line, is not one).
inline std::map<std::string, std::string> HeadersOf(const std::string& head) {
  std::map<std::string, std::string> out;
  std::size_t at = head.find("\r\n");
  while (at != std::string::npos) {
    const std::size_t next = head.find("\r\n", at + 2);
    const std::string line = head.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2);
    if (const auto colon = line.find(':'); colon != std::string::npos) {
      std::string name = line.substr(0, colon);
      for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      const auto value = line.find_first_not_of(' ', colon + 1);
      out[name] = value == std::string::npos ? std::string() : line.substr(value);
    }
    at = next;
  }
  return out;
}

// Nothing when the connection ended, `limit` passed or `stopping` said so
// before the request was whole, or when its Content-Length is no number.
inline std::optional<ReceivedRequest> ReadRequest(int fd, const TryRead& read, std::chrono::milliseconds limit,
                                                  const std::function<bool()>& stopping) {
  ReceivedRequest request;
  std::string data;
  char buf[8192];
  const auto end = std::chrono::steady_clock::now() + limit;
  std::size_t need = std::string::npos;  // the whole request's size, once the head is in
  while (!stopping() && std::chrono::steady_clock::now() < end) {
    if (need == std::string::npos) {
      if (const auto at = data.find("\r\n\r\n"); at != std::string::npos) {
        request.head = data.substr(0, at);
        request.headers = HeadersOf(request.head);
        std::size_t length = 0;
        if (auto it = request.headers.find("content-length"); it != request.headers.end()) {
          if (it->second.empty() || it->second.find_first_not_of("0123456789") != std::string::npos ||
              it->second.size() > 12)
            return std::nullopt;
          length = std::stoul(it->second);
        }
        need = at + 4 + length;
      }
    }
    if (need != std::string::npos && data.size() >= need) {
      request.body = data.substr(request.head.size() + 4, need - request.head.size() - 4);
      return request;
    }
    short wait = POLLIN;
    const long n = read(buf, sizeof buf, wait);
    if (n < 0) return std::nullopt;
    if (n == 0) {
      pollfd p{fd, wait, 0};
      ::poll(&p, 1, 20);
      continue;
    }
    data.append(buf, static_cast<std::size_t>(n));
  }
  return std::nullopt;
}

}  // namespace testsupport
