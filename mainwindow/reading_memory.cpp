#include "mainwindow/reading_memory.h"

#include <QTimer>

#include "app/last_page_memory.h"
#include "app/reading_state.h"
#include "mainwindow/frm_ask_rating.h"
#include "mainwindow/frm_main.h"
#include "platform/answering/answer_wait.h"
#include "platform/answering/asker.h"
#include "platform/answering/question_keys.h"

namespace folivant {
namespace {

LeftDocument DocumentBeingLeft(const ReadingMemoryParts& parts) {
  LeftDocument document;
  document.document_kind = *parts.state.DocumentKind;
  document.container_path = parts.pages->Tag();
  document.page_count = parts.pages->ListCount();
  document.current_page = *parts.state.CurrentPage;
  document.second_page = *parts.state.SecondPage;
  return document;
}

// How long leaving (or closing) waits for the container's mount to say
// whether the container is still there before it rates it: a local disk or
// a share that answers does so well within it.
constexpr int kRatingAnswerMs = 300;

}  // namespace

ReadingMemory::ReadingMemory(ReadingMemoryParts parts)
    : parts_(std::move(parts)), asker_(std::make_unique<platform::Asker>(&receiver_)) {}

ReadingMemory::~ReadingMemory() = default;

void ReadingMemory::AskFingerprint(const std::string& path,
                                   std::function<void(const platform::Answer<std::optional<std::string>>&)> done) {
  using Key = std::optional<std::string>;
  ++asking_;
  asker_->Ask<Key>(next_purpose_++, path, platform::kFingerprintKey,
                   [fingerprint = parts_.fingerprint, path] { return fingerprint(path); },
                   [this, done = std::move(done)](const platform::Answer<Key>& answer) {
                     --asking_;
                     done(answer);
                   });
}

void ReadingMemory::DocumentOpened() {
  opened_ = {};
  if (!parts_.pages || !parts_.fingerprint || *parts_.state.DocumentKind != 2) return;
  const std::string path = parts_.pages->Tag();
  if (!HasComicExtension(path)) return;
  opened_.path = path;
  // A mount that does not answer leaves it unknown: leaving asks again.
  AskFingerprint(path, [this, path](const platform::Answer<std::optional<std::string>>& answer) {
    if (answer.value && opened_.path == path && !opened_.key) opened_.key = answer.value;
  });
}

void ReadingMemory::SaveRememberedPage() {
  if (!parts_.pages || !parts_.lists || !parts_.data_folder) return;
  const LeftDocument document = DocumentBeingLeft(parts_);
  const ConfigLineArray& lines = parts_.state.store->ConfigLines;
  if (document.document_kind != 2 || !HasComicExtension(document.container_path)) return;
  if (opened_.path == document.container_path && opened_.key) {
    if (*opened_.key) {
      SaveRememberedPageOfKey(document, **opened_.key, lines, parts_.data_folder(), *parts_.lists);
    }
    return;
  }
  if (!parts_.fingerprint || lines[CfgRememberReadingPosition] != "1") return;
  // Not known yet: written once it is read, as it stood when it was left.
  AskFingerprint(document.container_path,
                 [this, document](const platform::Answer<std::optional<std::string>>& answer) {
                   if (!answer.value) return;
                   if (opened_.path == document.container_path && !opened_.key) opened_.key = answer.value;
                   const std::optional<std::string>& key = *answer.value;
                   if (!key || !parts_.data_folder) return;
                   SaveRememberedPageOfKey(document, *key, parts_.state.store->ConfigLines, parts_.data_folder(),
                                           *parts_.lists);
                 });
}

FingerprintFunction ReadingMemory::KeyAskedOnce() {
  // One question at most per rating: the end step reads the key and stores
  // by it, and the rating dialog reads it again, all from this one answer.
  auto asked = std::make_shared<std::optional<std::optional<std::string>>>();
  return [this, asked](const std::string& path) -> std::optional<std::string> {
    if (!*asked) *asked = KeyStillThere(path);
    return **asked;
  };
}

std::optional<std::string> ReadingMemory::KeyStillThere(const std::string& path) {
  using Key = std::optional<std::string>;
  if (!parts_.fingerprint) return std::nullopt;
  const platform::Asker::Purpose purpose = next_purpose_++;
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, &receiver_, [this, purpose] { asker_->GiveUp(purpose); });
  limit.start(kRatingAnswerMs);
  const platform::Answer<Key> answer = platform::AwaitAnswer<Key>(
      *asker_, purpose, path, platform::kFingerprintKey,
      [fingerprint = parts_.fingerprint, path] { return fingerprint(path); }, window_);
  // A mount that has not answered by then (or does not answer at all) has
  // not said the container is there: it is rated as a container gone, with
  // no question and no store. Nothing stored is lost: the rating is only
  // left as it was, and the next viewing to that page sets it.
  return answer.value ? *answer.value : std::nullopt;
}

void ReadingMemory::UpdateAutomaticRating() {
  if (!parts_.pages || !parts_.ratings || !parts_.data_folder) return;
  const LeftDocument document = DocumentBeingLeft(parts_);
  ReadingStateParts parts;
  parts.lines = &parts_.state.store->ConfigLines;
  parts.data_folder = parts_.data_folder();
  parts.ratings = parts_.ratings;
  // The container's mount is asked off the interface thread, and only when
  // the rating has something to do.
  parts.fingerprint = KeyAskedOnce();
  parts.read_state_stored = &parts_.state.viewer->ReadStateStored;
  parts.ask_rating = [&] {
    AskRatingParts ask;
    ask.container_path = document.container_path;
    ask.data_folder = parts.data_folder;
    ask.ratings = parts_.ratings;
    ask.fingerprint = parts.fingerprint;
    ask.store = parts_.state.store;
    if (window_) ShowAskRating(*window_, std::move(ask));
  };
  folivant::UpdateAutomaticRating(document, parts);
}

}  // namespace folivant
