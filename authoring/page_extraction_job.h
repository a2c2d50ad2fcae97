#pragma once
// The one extraction job of the program: the extract dialog or the quick
// extract stores it, and the progress window runs it at its first
// activation. Storing a job replaces the one before.
//
// The job holds a copy of its page list, so pages removed from the viewer
// while the progress window is up cannot shift the run.
#include <string>
#include <vector>

namespace folivant {

// A list of pages: container entries or full paths, with the container's or
// folder's path as its tag.
struct ExtractPageList {
  std::vector<std::string> items;
  std::string tag;
};

struct ExtractionJobState {
  ExtractPageList PendingRequestList;
  // 1-based positions in PendingRequestList, both included.
  int ExtractRequestFirstPage = 0;
  int ExtractRequestLastPage = 0;
  // The progress window closes by itself after a run without error.
  bool ExtractRequestCloseWhenDone = false;
  // A job is stored and has not run yet.
  bool ExtractRequestPending = false;
  // The destination of the next run; kept while the program runs.
  std::string ExtractTargetFolder;
  // The last typed page list of the extract dialog; kept while the program runs.
  std::string ExtractCustomPages;
};

// The program's job.
ExtractionJobState& GetExtractionJobState();

// Stores the job and marks it pending; nothing else.
void StoreExtractJob(ExtractionJobState& job, ExtractPageList list, int first_page, int last_page,
                     bool close_when_done);

}  // namespace folivant
