#pragma once
// Lines of text over a socket between a test and a helper process of its
// own, one command or answer a line, with the bytes of names written in hex
// so that any byte can pass.
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace folivant::testing {

// One line from `fd`, without its end; false once the other side is gone.
// The bytes waiting are looked at first and only those up to the line's end
// are taken, so that nothing of a later line is read ahead and lost, while
// a long line (a file's bytes) costs a few calls rather than one a byte.
inline bool ReadCommandLine(int fd, std::string& line) {
  line.clear();
  char buffer[1 << 16];
  while (true) {
    const ssize_t seen = ::recv(fd, buffer, sizeof buffer, MSG_PEEK);
    if (seen < 0 && errno == EINTR) continue;
    std::size_t wanted = 1;  // not a socket: a byte at a time
    if (seen >= 0 || errno != ENOTSOCK) {
      if (seen <= 0) return false;
      const void* end = std::memchr(buffer, '\n', static_cast<std::size_t>(seen));
      wanted = end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - buffer) + 1
                              : static_cast<std::size_t>(seen);
    }
    const ssize_t got = ::read(fd, buffer, wanted);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    if (buffer[got - 1] == '\n') {
      line.append(buffer, static_cast<std::size_t>(got) - 1);
      return true;
    }
    line.append(buffer, static_cast<std::size_t>(got));
  }
}

// Sends `line` and its end; false once the other side is gone.
inline bool WriteCommandLine(int fd, const std::string& line) {
  const std::string out = line + "\n";
  std::size_t at = 0;
  while (at < out.size()) {
    const ssize_t put = ::send(fd, out.data() + at, out.size() - at, MSG_NOSIGNAL);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    at += static_cast<std::size_t>(put);
  }
  return true;
}

inline std::string ToHex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    hex += kDigits[static_cast<unsigned char>(c) >> 4];
    hex += kDigits[static_cast<unsigned char>(c) & 15];
  }
  return hex;
}

inline std::string FromHex(const std::string& hex) {
  const auto digit = [](char c) { return c >= 'a' ? c - 'a' + 10 : c - '0'; };
  std::string bytes;
  bytes.reserve(hex.size() / 2);
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(digit(hex[i]) * 16 + digit(hex[i + 1]));
  }
  return bytes;
}

}  // namespace folivant::testing
