#pragma once
// What the tests of pages prepared by the page workers share, whatever the
// document: pages of one colour each, a back-end wrapper that counts the
// extractions asked on the interface thread, a password prompt that
// answers, and the viewer over the document ("side") that lists it as
// opening it does and goes to its pages. Each test program derives its own
// side, with the back-ends of its containers.
#include <QCoreApplication>
#include <QImage>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "containers/archive_password.h"
#include "containers/container_backend.h"
#include "imaging/page_loading.h"
#include "imaging/page_viewer.h"
#include "platform/message_box.h"
#include "tests/imaging/viewer_fakes.h"
#include "tests/support/hung_mount.h"

namespace folivant::testing::pages_on_workers {

inline constexpr int kPages = 6;

// The red of page `page`: each page of the fixtures is one colour.
inline QRgb PageColour(int page) { return qRgb(20 * page, 0, 0); }

inline std::string PageBytes(int page) {
  QImage picture(30, 40, QImage::Format_RGB32);
  picture.fill(PageColour(page));
  return Encoded(picture, "png");
}

inline std::string PageName(int page) { return "p0" + std::to_string(page) + ".png"; }

// Hands every call on to the back-end, counting the extractions asked of
// it: they are the ones made on the interface thread.
class CountingBackend : public ContainerBackend {
 public:
  explicit CountingBackend(ContainerBackend& inner) : inner_(inner) {}
  bool List(const std::string& archive, PageEntries& pages, const ListRequest& request) override {
    return inner_.List(archive, pages, request);
  }
  bool Extract(const std::string& archive, const std::string& entry, const std::string& dest_folder,
               const std::string& dest_name, bool report_errors) override {
    EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
    extracted.push_back(entry);
    return inner_.Extract(archive, entry, dest_folder, dest_name, report_errors);
  }
  bool ExtractStart(const std::string& archive, const std::string& entry, const std::string& dest_folder,
                    const std::string& dest_name, std::uint64_t max_bytes) override {
    return inner_.ExtractStart(archive, entry, dest_folder, dest_name, max_bytes);
  }
  bool AskPasswordAgain(const std::string& archive) override { return inner_.AskPasswordAgain(archive); }
  std::string UnpackedFile(const std::string& entry) const override { return inner_.UnpackedFile(entry); }
  std::shared_ptr<WorkerExtraction> ExtractionForWorker(const std::string& archive) override {
    EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
    return inner_.ExtractionForWorker(archive);
  }

  std::vector<std::string> extracted;

 private:
  ContainerBackend& inner_;
};

// Answers every password question, on the interface thread, with "right".
class AnsweringPrompt : public PasswordPrompt {
 public:
  bool AskPassword(const std::string& /*archive*/) override {
    ++asked;
    EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
    ArchivePasswordState& state = GetArchivePasswordState();
    state.ArchivePassword = "right";
    state.PasswordEntered = true;
    return true;
  }
  int asked = 0;
};

// A viewer over a document whose pages are prepared on the workers or
// loaded on the interface thread. The derived side lists the document
// (List) and then starts the viewer on it (Start).
struct SideBase : ViewerSetup {
  // `password`: the document's password when the viewer starts.
  explicit SideBase(const std::string& password) : ViewerSetup(0) {
    GetArchivePasswordState().StartDocument();
    GetArchivePasswordState().ArchivePassword = password;
    GetArchivePasswordState().RememberOnceOpened = [this] {
      ++remembered;
      EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
    };
  }
  ~SideBase() { GetArchivePasswordState().StartDocument(); }
  SideBase(const SideBase&) = delete;
  SideBase& operator=(const SideBase&) = delete;

  // Lists `document` with `backend` into the page list, telling nothing.
  void List(ContainerBackend& backend, const std::string& document, bool allow_prompt = false) {
    PageEntries listed;
    ListRequest request;
    request.allow_prompt = allow_prompt;
    request.report_errors = false;
    EXPECT_TRUE(backend.List(document, listed, request));
    pages.items = listed;
  }

  // The page list is `document`'s, shown in the side list; its pages are
  // prepared on the workers when `workers`.
  void Start(const std::string& document, bool workers) {
    pages.tag = document;
    window.side_list = pages.items;
    Viewer().PreparePagesOnWorkers(workers);
  }

  void Go(int page) {
    Viewer().GoToPage(page);
    Viewer().FinishPreparedPages();
  }

  // The colour of each held page, by its page-list entry.
  std::map<std::string, QRgb> Colours() const {
    std::map<std::string, QRgb> colours;
    for (const PictureCache& slot : cache) {
      if (slot.mPagNumber == -1) continue;
      const QImage& picture = slot.mPictureData;
      colours[pages.items.at(static_cast<std::size_t>(slot.mPagNumber - 1))] =
          picture.isNull() ? 0 : picture.pixel(0, 0);
    }
    return colours;
  }

  // Puts a file where the work folder was: nothing can be written there.
  void BlockWorkFolder() {
    std::string folder = work_folder;
    if (!folder.empty() && folder.back() == '/') folder.pop_back();
    std::filesystem::remove_all(folder);
    WriteBytes(folder, "not a folder");
  }

  AnsweringPrompt prompt;
  int remembered = 0;
};

// How many requests `mount` had while `steps` ran, each slowed by 20 ms:
// from the interface thread, and in all. The mount answers at once again
// afterwards.
struct AskedOfShare {
  int from_interface = 0;
  int in_all = 0;
};

inline AskedOfShare AskedWhile(HungMount& mount, const std::function<void()>& steps) {
  const int asked_here = mount.FromInterfaceThread();
  const int asked = mount.Asked();
  mount.Delay(20);
  steps();
  const AskedOfShare during{mount.FromInterfaceThread() - asked_here, mount.Asked() - asked};
  mount.Release();
  return during;
}

// What a side ends up with after its pages are gone to, compared between
// the pages loaded on the interface thread and those prepared on the
// workers.
struct Outcome {
  std::vector<std::string> items;
  std::map<std::string, QRgb> colours;
  std::vector<std::string> boxes;
  int asked = 0;
  int current = 0;
  std::vector<std::string> extracted;
};

// The workers' side ends up as the interface thread's: the same page list,
// pages, messages, password questions and current page. (What was
// extracted on the interface thread differs, by design.)
inline void ExpectSameOutcome(const Outcome& workers, const Outcome& here) {
  EXPECT_EQ(workers.items, here.items);
  EXPECT_EQ(workers.colours, here.colours);
  EXPECT_EQ(workers.boxes, here.boxes);
  EXPECT_EQ(workers.asked, here.asked);
  EXPECT_EQ(workers.current, here.current);
}

// Runs the worker's half of `located` on a thread of its own and expects
// it to fail quietly: no file, no copy of the password kept, nothing
// proved, no message, and, unless the work folder was blocked, nothing
// left in it.
inline void ExpectFailsQuietlyOnWorker(LocatedPage& located, const SideBase& side,
                                       const platform::ScopedMessageBoxAnswerer& boxes, bool work_folder_blocked) {
  bool found = true;
  std::thread worker([&] { found = FindPageOnWorker(located); });
  worker.join();
  EXPECT_FALSE(found);
  EXPECT_TRUE(located.file.empty());
  EXPECT_FALSE(located.on_worker) << "the password copy was kept";
  EXPECT_FALSE(located.proved_password);
  EXPECT_TRUE(boxes.shown().empty());
  if (!work_folder_blocked && !side.work_folder.empty()) {
    EXPECT_TRUE(NamesIn(side.work_folder).empty());
  }
}

// The first page is the copy the pre-extraction holds, given the colour
// of page 5; the second is its own.
inline void ExpectFirstPageFromThePreExtraction(const SideBase& side) {
  const std::map<std::string, QRgb> colours = side.Colours();
  ASSERT_EQ(colours.count(PageName(1)), 1u);
  EXPECT_EQ(colours.at(PageName(1)), PageColour(5));
  EXPECT_EQ(colours.at(PageName(2)), PageColour(2));
}

}  // namespace folivant::testing::pages_on_workers
