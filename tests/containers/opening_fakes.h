// The opening engine on state of its own: a recording main window, archive
// back-ends that answer from a script, and a fixture that wires them up
// with the hand-off folder and the documents in temporary folders.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/instance_handoff.h"
#include "containers/opening_engine.h"
#include "platform/temp_root.h"
#include "tests/support/test_support.h"

namespace folivant::testing {

inline constexpr WindowHandle kOwnHandle = 4242;
inline constexpr WindowHandle kOtherHandle = 777;

// The shared state the engine works on, owned by the test.
struct EngineState {
  int DocumentKind = kDocumentNone;
  int CurrentPage = 0;
  int SecondPage = -1;
  std::string OpenPdfPath;
  bool DocumentFromOtherInstance = false;
  OpenedDocumentDetails details;
  LoosePictureState pictures;
  ConfigGlobals globals;
  RunUsage usage;
  RunFolders folders;
  ArchivePasswordState password;
  ConfigStore store;

  OpeningState Pointers() {
    OpeningState state;
    state.DocumentKind = &DocumentKind;
    state.CurrentPage = &CurrentPage;
    state.SecondPage = &SecondPage;
    state.OpenPdfPath = &OpenPdfPath;
    state.DocumentFromOtherInstance = &DocumentFromOtherInstance;
    state.details = &details;
    state.pictures = &pictures;
    state.globals = &globals;
    state.usage = &usage;
    state.folders = &folders;
    state.password = &password;
    state.store = &store;
    return state;
  }
};

// A main window that records what the engine asks of it, in order, and
// keeps the state that the real one keeps in its controls.
class RecordingWindow final : public OpeningWindow {
 public:
  RecordingWindow(EngineState& state, PageListControl& pages) : state_(state), pages_(pages) {}

  MousePointer MainPointer() const override { return main_pointer; }
  void SetMainPointer(MousePointer pointer) override { main_pointer = pointer; }
  MousePointer PagePointer() const override { return page_pointer; }
  void SetPagePointer(MousePointer pointer) override { page_pointer = pointer; }

  std::string Caption() const override { return caption; }
  void SetCaption(const std::string& text) override {
    caption = text;
    captions.push_back(text);
  }
  bool FullScreen() const override { return full_screen; }
  void menuFullScreen_Click() override {
    full_screen = !full_screen;
    Record("menuFullScreen_Click");
  }
  bool Minimised() const override { return minimised; }
  void Maximise() override {
    minimised = false;
    Record("Maximise");
  }
  void TakeFocus() override { Record("TakeFocus"); }
  void BringMainWindowToFront() override { Record("BringMainWindowToFront"); }
  void Yield() override {
    ++yields;
    if (on_yield) on_yield();
  }

  bool ShowFileInfoChecked() const override { return file_info_checked; }
  void ShowDescription(const DescriptionWindowText& text) override {
    descriptions.push_back(text);
    Record("ShowDescription " + text.caption);
  }

  bool DoublePageChecked() const override { return double_page; }
  void menuDoublePage_Click() override {
    double_page = !double_page;
    Record("menuDoublePage_Click");
  }
  void DisableDoublePageCommands() override { Record("DisableDoublePageCommands"); }
  void menuVerAmbos_Click() override { Record("menuVerAmbos_Click"); }
  void DisableSlideShowInterval() override { Record("DisableSlideShowInterval"); }
  bool AutoShowChecked() const override { return auto_show; }
  void menuAutoShow_Click() override {
    auto_show = !auto_show;
    Record("menuAutoShow_Click");
  }

  bool QueueTimerRunning() const override { return timer_running; }
  void RestartQueueTimer(int interval_ms) override {
    timer_running = true;
    timer_interval = interval_ms;
    Record("RestartQueueTimer " + std::to_string(interval_ms));
  }
  void StopQueueTimer() override { timer_running = false; }
  void SetPointerHidingTimerEnabled(bool enabled) override { pointer_hiding = enabled; }

  void ShowSidePageList(const PageListControl& pages) override {
    side_list = pages.Items();
    Record("ShowSidePageList");
  }
  void AddRecent(const std::string& path) override { Record("AddRecent " + path); }

  // Both see the document being left.
  void SaveRememberedPage() override { Record("SaveRememberedPage " + Leaving()); }
  void UpdateAutomaticRating() override { Record("UpdateAutomaticRating " + Leaving()); }
  void OpenViewingSession(int page, bool skip_preload) override {
    // What starting a viewing does to the shared state.
    state_.CurrentPage = page;
    state_.SecondPage = -1;
    state_.globals.PresentationActive = false;
    for (double& time : state_.globals.PageTimes) time = state_.globals.PageTimes[1];
    Record("OpenViewingSession " + std::to_string(page) + (skip_preload ? " skip" : ""));
  }
  void GoToPage(int page) override {
    state_.CurrentPage = page;
    Record("GoToPage " + std::to_string(page));
  }
  void RenumberCacheOnInsert(int page) override {
    Record("RenumberCacheOnInsert " + std::to_string(page) + " of " + std::to_string(pages_.ListCount()));
  }
  bool ShowPdfImport() override {
    Record("ShowPdfImport " + state_.OpenPdfPath + " " + std::to_string(state_.details.PdfStartPage));
    if (pdf_import_succeeds) state_.DocumentKind = kDocumentPdf;
    return pdf_import_succeeds;
  }
  void StartNewInstance(const std::string& path) override { Record("StartNewInstance " + path); }

  // The calls whose text starts with `prefix`.
  std::vector<std::string> Calls(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& call : calls) {
      if (call.rfind(prefix, 0) == 0) found.push_back(call);
    }
    return found;
  }

  MousePointer main_pointer = MousePointer::Default;
  MousePointer page_pointer = MousePointer::Default;
  std::string caption = "Folivant";
  std::vector<std::string> captions;
  bool full_screen = false;
  bool minimised = false;
  bool file_info_checked = true;
  bool double_page = false;
  bool auto_show = false;
  bool timer_running = false;
  int timer_interval = 0;
  bool pointer_hiding = true;
  bool pdf_import_succeeds = false;
  int yields = 0;
  std::function<void()> on_yield;
  std::vector<std::string> side_list;
  std::vector<DescriptionWindowText> descriptions;
  std::vector<std::string> calls;

 private:
  void Record(const std::string& call) { calls.push_back(call); }
  std::string Leaving() const {
    return std::to_string(state_.DocumentKind) + " " + pages_.Tag() + " p" + std::to_string(state_.CurrentPage);
  }

  EngineState& state_;
  PageListControl& pages_;
};

// An archive reader that answers from its script.
class ScriptedBackend final : public ContainerBackend {
 public:
  explicit ScriptedBackend(ArchivePasswordState& password) : password_(password) {}

  bool List(const std::string& archive, PageEntries& pages, const ListRequest& request) override {
    listed.push_back(archive);
    last_request = request;
    password_at_listing = password_.ArchivePassword;
    if (!typed_password.empty()) password_.ArchivePassword = typed_password;
    if (!list_succeeds) return false;
    pages = entries;
    // The member choice: a description only when one is wanted.
    if (request.want_info && !info_entry.empty()) *request.info_entry = info_entry;
    if (!presentation_entry.empty()) *request.presentation_entry = presentation_entry;
    return true;
  }

  bool Extract(const std::string& archive, const std::string& entry, const std::string& dest_folder,
               const std::string& dest_name, bool report_errors) override {
    extracted.push_back(entry + " -> " + dest_name + (report_errors ? " reporting" : ""));
    const auto member = members.find(entry);
    if (member == members.end()) return false;
    WriteBytes(dest_folder + dest_name, member->second);
    return true;
  }

  // Back to the first script, nothing recorded.
  void Reset() {
    list_succeeds = true;
    entries = {"p1.jpg"};
    info_entry.clear();
    presentation_entry.clear();
    typed_password.clear();
    members.clear();
    listed.clear();
    last_request.reset();
    password_at_listing.clear();
    extracted.clear();
  }

  // Script.
  bool list_succeeds = true;
  PageEntries entries = {"p1.jpg"};
  std::string info_entry;
  std::string presentation_entry;
  std::string typed_password;
  std::map<std::string, std::string> members;

  // Record.
  std::vector<std::string> listed;
  std::optional<ListRequest> last_request;
  std::string password_at_listing;
  std::vector<std::string> extracted;

 private:
  ArchivePasswordState& password_;
};

// First bytes of each archive format, enough for the signature tests.
inline constexpr char kZipBytes[] = "PK\x03\x04 zip";
inline constexpr char kRarBytes[] = "Rar!\x1a\x07\x00 rar";
inline constexpr char k7zBytes[] = "7z\xbc\xaf\x27\x1c 7z";
inline const std::string kAceBytes = std::string("\x00\x00\x00\x00\x00\x00\x00**ACE** ace", 16);

// The engine with ZIP and 7z readers (none for RAR and ACE), a recording window, the hand-off folder of
// the test, and the interface texts shown as "<KEY>".
class EngineFixture : public ::testing::Test {
 protected:
  EngineFixture() {
    state.folders.RunWorkFolder = work.path() + "/";
    OpeningEngineParts parts;
    parts.state = state.Pointers();
    parts.page_list = &pages;
    parts.backends[static_cast<std::size_t>(ContainerFormat::Zip)] = &zip;
    parts.backends[static_cast<std::size_t>(ContainerFormat::SevenZip)] = &seven;
    parts.zip_names_are_ansi = [this] { return zip_names_are_ansi; };
    parts.text = [](std::string_view key) { return "<" + std::string(key) + ">"; };
    parts.handle = kOwnHandle;
    engine = std::make_unique<OpeningEngine>(std::move(parts), &window);
  }

  void SetUp() override {
    ASSERT_EQ(platform::PrivateTempRoot(), runtime.path() + "/folivant");
    WithdrawActiveWindowHandle();
  }

  // A file in the documents folder.
  std::string Document(const std::string& name, std::string_view bytes = kZipBytes) {
    const std::string path = docs.File(name);
    WriteBytes(path, bytes);
    return path;
  }

  // The window's own open commands.
  void OpenHere(const std::string& path, int page = 1) {
    engine->OpenDocument(path, /*from_this_window=*/true, /*bring_to_front=*/false, kPictureNow, page, false);
  }
  // The command line and hand-offs from other launches.
  void OpenFromOutside(const std::string& path, int page = 1) {
    engine->OpenDocument(path, /*from_this_window=*/false, /*bring_to_front=*/true, kPictureQueued, page,
                         false);
  }

  TempDir runtime;
  ScopedEnv runtime_env{"XDG_RUNTIME_DIR", runtime.path()};
  TempDir cache;
  ScopedEnv cache_env{"XDG_CACHE_HOME", cache.path()};
  TempDir docs;
  TempDir work;
  EngineState state;
  VectorPageList pages;
  RecordingWindow window{state, pages};
  ScriptedBackend zip{state.password};
  ScriptedBackend seven{state.password};
  bool zip_names_are_ansi = false;
  std::unique_ptr<OpeningEngine> engine;
};

}  // namespace folivant::testing
