#include "containers/archive_password.h"

#include <QChar>

#include <cstddef>
#include <utility>

#include "platform/utf8.h"

namespace folivant {

ArchivePasswordState& GetArchivePasswordState() {
  static ArchivePasswordState state;
  return state;
}

void ArchivePasswordState::StartDocument() {
  WipeString(ArchivePassword);
  ReportedFailures = 0;
  PasswordAskedAgain = false;
  RememberOnceOpened = nullptr;
}

void PasswordOpenedAPage() {
  std::function<void()> remember = std::move(GetArchivePasswordState().RememberOnceOpened);
  GetArchivePasswordState().RememberOnceOpened = nullptr;
  if (remember) remember();
}

bool AskArchivePassword(const std::string& archive, PasswordPrompt* prompt) {
  ArchivePasswordState& state = GetArchivePasswordState();
  state.PasswordArchivePath = archive;
  if (std::function<void()> before = std::move(state.BeforeAsking)) {
    state.BeforeAsking = nullptr;
    before();
  }
  return prompt != nullptr && prompt->AskPassword(archive);
}

PasswordCopy& PasswordCopy::operator=(const PasswordCopy& other) {
  if (this != &other) {
    Wipe();
    text_ = other.text_;
  }
  return *this;
}

void WipeString(std::string& text) {
  // The bytes past the end are made part of the text first (resize fills
  // them, never reallocating up to the capacity), then all are overwritten
  // through a volatile pointer, so that the stores are not left out as
  // dead ones.
  text.resize(text.capacity());
  volatile char* bytes = text.data();
  for (std::size_t i = 0; i < text.size(); ++i) bytes[i] = '\0';
  text.clear();
}

namespace {

// Calls `take` with each code point of `text`; a surrogate without its
// pair gives '?', as QString::toUtf8 encodes it.
template <typename Take>
void EachCodePoint(QStringView text, Take take) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar unit = text[i];
    if (unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      take(QChar::surrogateToUcs4(unit, text[i + 1]));
      ++i;
    } else if (unit.isSurrogate()) {
      take(char32_t{'?'});
    } else {
      take(char32_t{unit.unicode()});
    }
  }
}

}  // namespace

void TakePassword(std::string& password, QStringView text) {
  WipeString(password);
  std::size_t size = 0;
  EachCodePoint(text, [&size](char32_t code_point) {
    size += code_point < 0x80 ? 1 : code_point < 0x800 ? 2 : code_point < 0x10000 ? 3 : 4;
  });
  // One buffer of the right size: the appends below never reallocate, so
  // no copy of a part of the password is freed on the way.
  password.reserve(size);
  EachCodePoint(text, [&password](char32_t code_point) { platform::AppendUtf8(password, code_point); });
}

void PasswordCopy::Wipe() { WipeString(text_); }

}  // namespace folivant
