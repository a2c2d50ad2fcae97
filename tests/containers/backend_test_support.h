#pragma once
// Helpers the container back-end tests share: the SHA-256 of extracted
// bytes, a password prompt that answers from a script, and the message
// boxes shown since a mark.
#include <QByteArray>
#include <QCryptographicHash>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "containers/archive_password.h"
#include "platform/message_box.h"

namespace folivant::testing {

// Lower-case hex SHA-256, as the fixture manifests give it.
inline std::string Sha256(const std::string& bytes) {
  return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256).toHex().toStdString();
}

inline std::string Sha256(const std::uint8_t* data, std::size_t size) {
  return Sha256(std::string(reinterpret_cast<const char*>(data), size));
}

// A prompt that answers from a script and remembers what it was asked:
// the archive named, and the archive path the shared password state held
// at that moment. `on_ask`, when set, runs before the answer is given.
class ScriptedPrompt : public PasswordPrompt {
 public:
  // Empty `password`: the reader cancels.
  explicit ScriptedPrompt(std::string password) : password_(std::move(password)) {}

  bool AskPassword(const std::string& archive) override {
    asked.push_back(archive);
    path_when_asked.push_back(GetArchivePasswordState().PasswordArchivePath);
    if (on_ask) on_ask();
    ArchivePasswordState& state = GetArchivePasswordState();
    state.PasswordEntered = !password_.empty();
    if (state.PasswordEntered) state.ArchivePassword = password_;
    return state.PasswordEntered;
  }

  std::vector<std::string> asked;
  std::vector<std::string> path_when_asked;
  std::function<void()> on_ask;

 private:
  std::string password_;
};

// Answers every message box while alive and gives the texts of those shown
// since the last Clear(), so a test looks only at what its own step showed.
class RecordedMessages {
 public:
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (std::size_t i = mark_; i < boxes_.shown().size(); ++i) texts.push_back(boxes_.shown()[i].text);
    return texts;
  }
  // The title of the last box shown at all, before or after the mark.
  std::string LastTitle() const { return boxes_.shown().empty() ? "" : boxes_.shown().back().title; }
  void Clear() { mark_ = boxes_.shown().size(); }

 private:
  platform::ScopedMessageBoxAnswerer boxes_;
  std::size_t mark_ = 0;
};

}  // namespace folivant::testing
