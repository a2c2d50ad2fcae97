#include "mainwindow/reading_memory.h"

#include "app/last_page_memory.h"
#include "app/reading_state.h"
#include "mainwindow/frm_ask_rating.h"
#include "mainwindow/frm_main.h"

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

}  // namespace

void ReadingMemory::SaveRememberedPage() {
  if (!parts_.pages || !parts_.lists || !parts_.data_folder) return;
  folivant::SaveRememberedPage(DocumentBeingLeft(parts_), parts_.state.store->ConfigLines, parts_.data_folder(),
                               *parts_.lists, parts_.fingerprint);
}

void ReadingMemory::UpdateAutomaticRating() {
  if (!parts_.pages || !parts_.ratings || !parts_.data_folder) return;
  const LeftDocument document = DocumentBeingLeft(parts_);
  ReadingStateParts parts;
  parts.lines = &parts_.state.store->ConfigLines;
  parts.data_folder = parts_.data_folder();
  parts.ratings = parts_.ratings;
  parts.fingerprint = parts_.fingerprint;
  parts.read_state_stored = &parts_.state.viewer->ReadStateStored;
  parts.ask_rating = [&] {
    AskRatingParts ask;
    ask.container_path = document.container_path;
    ask.data_folder = parts.data_folder;
    ask.ratings = parts_.ratings;
    ask.fingerprint = parts_.fingerprint;
    ask.store = parts_.state.store;
    if (window_) ShowAskRating(*window_, std::move(ask));
  };
  folivant::UpdateAutomaticRating(document, parts);
}

}  // namespace folivant
