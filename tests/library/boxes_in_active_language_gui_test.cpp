// Boxes and dialogs of the file operations, the library window, container
// creation and printing, shown while another language than English is
// active: each shows the texts of the active language, with the path, the
// system's words or the page names put in, and none of the English texts
// that these boxes once carried whatever the language.
#include <QAction>
#include <QListWidget>
#include <QPrinter>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/manage_files.h"
#include "app/product.h"
#include "app/ratings_store.h"
#include "authoring/create_archive_job.h"
#include "authoring/create_container_command.h"
#include "containers/page_list_control.h"
#include "platform/file_dialog/open_dialogs.h"
#include "platform/fs_fault.h"
#include "platform/message_box.h"
#include "platform/file_dialog/save_dialog.h"
#include "printing/print_command.h"
#include "printing/qt_printer.h"
#include "tests/library/library_tools_fixture.h"
#include "text/language.h"

namespace folivant {
namespace {

using platform::MsgResult;
using platform::ScopedMessageBoxAnswerer;
using testing::WriteBytes;

// What the reader saw: a box's title and text, or a dialog's title and its
// filter descriptions joined with "|".
struct Seen {
  std::string title;
  // For a file dialog each description is followed by "|", the last one included, so two filters
  // read "a|b|".
  std::string text;
  bool operator==(const Seen&) const = default;
};

// GoogleTest finds this through the namespace of Seen, so it has to stay beside the type; without
// it a failed comparison would print raw bytes.
void PrintTo(const Seen& seen, std::ostream* os) { *os << "title \"" << seen.title << "\", text \"" << seen.text << "\""; }

// The test parameter is the index of the language in the catalogue.
class BoxesInActiveLanguageTest : public testing::LibraryToolsTest, public ::testing::WithParamInterface<int> {
 protected:
  // The language is selected after the base set-up, so a selection made there could not override
  // the parameter.
  void SetUp() override {
    LibraryToolsTest::SetUp();
    LanguageCatalogue().SetLanguageSelected(GetParam());
  }
  // The selection belongs to the whole program, not to the fixture: without going back to index 0,
  // English, later tests would run in German or Czech.
  void TearDown() override { LanguageCatalogue().SetLanguageSelected(0); }

 public:
  // The cases below reach the fixture through a reference.
  using LibraryToolsTest::data_;
  using LibraryToolsTest::tree_;

  // Looks the key up in the language active at the moment of the call. A missing key gives the
  // same marker here as in the box, so comparing the two cannot reveal it; the loop at the end of
  // the test searches for the marker separately.
  static std::string Text(const char* key) { return LanguageCatalogue().GetString(key); }

  // The one box that `act` shows, answered with `answer`.
  static Seen OneBox(const std::function<void()>& act, MsgResult answer = MsgResult::Ok) {
    // The answerer must be in place before `act` runs, because the box is answered while `act` is
    // still under way.
    ScopedMessageBoxAnswerer boxes({answer});
    act();
    // An ASSERT cannot be used in a function that returns a value, so the empty case is handled by
    // hand before back() is called.
    EXPECT_EQ(boxes.shown().size(), 1u);
    if (boxes.shown().empty()) return {};
    return {boxes.shown().back().title, boxes.shown().back().text};
  }

  // The library window over one result, `a.cbz`, selected.
  std::unique_ptr<frmSearchCb> LibraryWithOneResult() {
    const std::string a = Container("a.cbz", 10);
    AddResult(a, 4);
    WriteBytes(data_.File(kRatingsStoreFileName), "0*0\r\n");
    auto dialog = Open();
    // The delete key acts on the selected result, so the row has to be selected before a case
    // presses it.
    Select(*dialog, a);
    return dialog;
  }
};

// The expected texts are built inside `run`, next to what was seen, because many of them contain
// paths that the case itself sets up.
struct BoxCase {
  const char* name;
  // The English texts of the box before it took the catalogue's.
  std::vector<const char*> english;
  // Shows the box; returns what was seen and what the active language says.
  std::function<std::pair<Seen, Seen>(BoxesInActiveLanguageTest&)> run;
};

TEST_P(BoxesInActiveLanguageTest, EveryBoxShowsTheTextsOfTheActiveLanguage) {
  using T = BoxesInActiveLanguageTest;
  // The cases share one fixture and its temporary folders, in this order. Names such as
  // "folder.jpg" come up again, and a repeated mkdir simply finds the folder already there.
  const std::vector<BoxCase> cases = {
      {"library delete question",
       {"Delete File", "Are you sure"},
       [](T& t) {
         auto dialog = t.LibraryWithOneResult();
         const std::string path = t.tree_.File("a.cbz");
         const Seen seen =
             T::OneBox([&] { QTest::keyClick(dialog->listVisible, Qt::Key_Delete); }, MsgResult::No);
         // The library's question names the full path, whereas the one from ShellDeleteFile
         // further down gives the bare file name.
         return std::pair{seen, Seen{T::Text("MSGBOX_DELETEFILE"), T::Text("MSGBOX_DELETEFILEASK") + "\n\"" + path + "\""}};
       }},
      {"ratings import that cannot read its file",
       {"Error"},
       [](T& t) {
         auto dialog = t.LibraryWithOneResult();
         // The file chosen was never created, so the import fails as soon as it reads it.
         platform::ScopedOpenFileDialogAnswerer files({t.tree_.File("missing.flr")});
         const Seen seen = T::OneBox([&] { dialog->cmdImport->trigger(); });
         return std::pair{seen, Seen{T::Text("FRMSEARCH_IMPORT"), T::Text("ERROR")}};
       }},
      {"ratings export that cannot copy",
       {"Error"},
       [](T& t) {
         auto dialog = t.LibraryWithOneResult();
         // The target's folder does not exist, which makes the copy fail without any injected
         // fault.
         platform::ScopedSaveFileDialogAnswerer files({{t.tree_.File("no-such-folder/ratings.flr"), 1}});
         // The copy tells its own failure first; the export's box follows.
         ScopedMessageBoxAnswerer boxes;
         dialog->cmdExport->trigger();
         EXPECT_EQ(boxes.shown().size(), 2u);
         // Leaves with an empty Seen instead of indexing past the end; the comparison in the loop
         // then fails as well.
         if (boxes.shown().size() != 2u) return std::pair{Seen{}, Seen{T::Text("FRMSEARCH_EXPORT"), T::Text("ERROR")}};
         EXPECT_EQ(boxes.shown()[0].title, T::Text("MSGBOX_ERRORCOPYINGFILE"));
         // The path and the reason follow this beginning, and they are left unchecked here.
         EXPECT_TRUE(boxes.shown()[0].text.starts_with(T::Text("MSGBOX_CANNOTCOPY") + " \"")) << boxes.shown()[0].text;
         return std::pair{Seen{boxes.shown()[1].title, boxes.shown()[1].text},
                          Seen{T::Text("FRMSEARCH_EXPORT"), T::Text("ERROR")}};
       }},
      {"clearing ratings that cannot save",
       {"Error"},
       [](T& t) {
         auto dialog = t.LibraryWithOneResult();
         const std::string store = t.data_.File(kRatingsStoreFileName);
         // Yes agrees to the clearing, Ok closes the failure box that follows.
         ScopedMessageBoxAnswerer boxes({MsgResult::Yes, MsgResult::Ok});
         {
           // Fails just the rename that involves the ratings store; returning 0 lets other
           // operations through. The inner block ends the fault as soon as the command has run.
           const platform::ScopedFsFault fault([store](platform::FsOp op, const std::string& p) {
             return op == platform::FsOp::Rename && p == store ? EIO : 0;
           });
           dialog->cmdClearRatings->trigger();
         }
         EXPECT_EQ(boxes.shown().size(), 2u);
         // The last box is the failure; the one before it was the question.
         const Seen seen = boxes.shown().empty() ? Seen{} : Seen{boxes.shown().back().title, boxes.shown().back().text};
         return std::pair{seen, Seen{T::Text("FRMSEARCH_CLEARRATINGS"), T::Text("ERROR")}};
       }},
      {"file delete question",
       {"Delete File", "Are you sure"},
       [](T& t) {
         const std::string path = t.tree_.File("page.jpg");
         WriteBytes(path, "x");
         const Seen seen = T::OneBox([&] { ShellDeleteFile(path, /*confirm=*/true); }, MsgResult::No);
         return std::pair{seen, Seen{T::Text("MSGBOX_DELETEFILE"), T::Text("MSGBOX_DELETEFILEASK") + "\n\"page.jpg\""}};
       }},
      {"file delete error",
       {"Error Deleting File", "Cannot delete"},
       [](T& t) {
         // A folder with a picture's name cannot be deleted as a file, so the failure is real and
         // its reason is always EISDIR.
         const std::string folder = t.tree_.File("folder.jpg");
         ::mkdir(folder.c_str(), 0700);
         const Seen seen = T::OneBox([&] { ShellDeleteFile(folder, /*confirm=*/false); });
         // The text is the sentence, the quoted path, a colon, the reason and a full stop. The
         // reason is looked up in the catalogue too, so the system's English wording must not
         // appear.
         return std::pair{seen, Seen{T::Text("MSGBOX_ERRORDELETINGFILE"), T::Text("MSGBOX_CANNOTDELETE") + " \"" +
                                                                                 folder + "\": " +
                                                                                 T::Text("REASON_EISDIR") + "."}};
       }},
      {"file rename error",
       {"Error Renaming File", "Cannot rename"},
       [](T& t) {
         WriteBytes(t.tree_.File("old.jpg"), "x");
         // The file exists and the new name is free, so the injected EIO is the reason that shows.
         // The fault has to live until the rename has been tried.
         const platform::ScopedFsFault fault(
             [](platform::FsOp op, const std::string&) { return op == platform::FsOp::Rename ? EIO : 0; });
         const Seen seen =
             T::OneBox([&] { ShellRenameFile(nullptr, t.tree_.path(), "old.jpg", "new.jpg", false, false); });
         // The folder and the old name are passed separately, but the box shows them joined as one
         // path.
         return std::pair{seen, Seen{T::Text("MSGBOX_ERRORRENAMINGFILE"), T::Text("MSGBOX_CANNOTRENAME") + " \"" +
                                                                                 t.tree_.File("old.jpg") + "\": " +
                                                                                 T::Text("REASON_EIO") + "."}};
       }},
      {"file replace question",
       {"Confirm File Replace", "already contains"},
       [](T& t) {
         const std::string source = t.tree_.File("page.jpg");
         const std::string folder = t.tree_.File("out");
         WriteBytes(source, "new");
         ::mkdir(folder.c_str(), 0700);
         // A file of the same name in the target folder is what brings up the question; with No
         // the copy is not made.
         WriteBytes(folder + "/page.jpg", "old");
         const Seen seen = T::OneBox(
             [&] { ShellCopyOrMoveFile(nullptr, source, folder, false, /*confirm=*/true, /*move=*/false); },
             MsgResult::No);
         return std::pair{seen, Seen{T::Text("MSGBOX_REPLACEFILE"), T::Text("MSGBOX_REPLACEFILEASK") + "\n\"page.jpg\""}};
       }},
      {"file copy error",
       {"Error Copying File", "Cannot copy"},
       [](T& t) {
         const std::string source = t.tree_.File("folder.jpg");
         ::mkdir(source.c_str(), 0700);
         // The source is a folder, so the copy is refused with EISDIR. The move case below differs
         // in the last argument, which selects its own title and sentence.
         const Seen seen = T::OneBox([&] { ShellCopyOrMoveFile(nullptr, source, t.data_.path(), false, false, false); });
         return std::pair{seen, Seen{T::Text("MSGBOX_ERRORCOPYINGFILE"), T::Text("MSGBOX_CANNOTCOPY") + " \"" + source +
                                                                               "\": " + T::Text("REASON_EISDIR") + "."}};
       }},
      {"file move error",
       {"Error Moving File", "Cannot move"},
       [](T& t) {
         const std::string source = t.tree_.File("folder.jpg");
         ::mkdir(source.c_str(), 0700);
         const Seen seen = T::OneBox([&] { ShellCopyOrMoveFile(nullptr, source, t.data_.path(), false, false, true); });
         return std::pair{seen, Seen{T::Text("MSGBOX_ERRORMOVINGFILE"), T::Text("MSGBOX_CANNOTMOVE") + " \"" + source +
                                                                              "\": " + T::Text("REASON_EISDIR") + "."}};
       }},
      {"pages left out of a new container",
       {"These pages could not be added"},
       [](T&) {
         const CreateArchiveEnvironment env = ProgramCreateArchiveEnvironment({});
         // Calls the reporting hook directly, so no archive has to be built; the skipped pages
         // appear one per line below the sentence.
         const Seen seen = T::OneBox([&] { env.report_skipped_pages({"p01.jpg", "p02.jpg"}); });
         return std::pair{seen, Seen{kProductTitle, T::Text("MSGBOX_PAGESNOTADDED") + "\np01.jpg\np02.jpg"}};
       }},
      {"printer that cannot start the document",
       {"The printer", "cannot start"},
       [](T& t) {
         const std::string out = t.tree_.File("no-such-folder/out.pdf");
         QPrinter device(QPrinter::HighResolution);
         // Printing to a PDF file needs no real printer, and the file's path takes the place of
         // the printer's name in the message.
         device.setOutputFormat(QPrinter::PdfFormat);
         device.setOutputFileName(QString::fromStdString(out));
         QtPrinter printer(device);
         PrintOutcome outcome;
         // The missing folder keeps the output file from being opened, so the first page cannot
         // start. The outcome is filled in by hand, as ReportPrintFailure needs just these two
         // fields here.
         outcome.failed = !printer.NewPage();
         outcome.error = printer.ErrorText();
         const Seen seen = T::OneBox([&] { ReportPrintFailure(nullptr, outcome); });
         return std::pair{seen, Seen{kProductTitle, T::Text("MSGBOX_PRINTERSTARTDOC") + " (" + out + ")"}};
       }},
      {"printer that refuses the copies",
       {"The printer", "refused"},
       [](T& t) {
         const std::string out = t.tree_.File("out.pdf");
         QPrinter device(QPrinter::HighResolution);
         device.setOutputFormat(QPrinter::PdfFormat);
         device.setOutputFileName(QString::fromStdString(out));
         QtPrinter printer(device);
         PrintOutcome outcome;
         // Zero copies is not a valid number and is refused. The output folder exists this time,
         // so the message can only be about the copies.
         outcome.failed = !printer.SetCopies(0);
         outcome.error = printer.ErrorText();
         const Seen seen = T::OneBox([&] { ReportPrintFailure(nullptr, outcome); });
         return std::pair{seen, Seen{kProductTitle, T::Text("MSGBOX_PRINTERCOPIES") + " (" + out + ")"}};
       }},
      {"save dialog of a new container",
       {"cbz file", "cbr file"},
       [](T& t) {
         VectorPageList pages;
         // The page is listed but never created, which is enough because the dialog is cancelled
         // before pages are needed.
         pages.items.push_back(t.tree_.File("p01.jpg"));
         ConfigStore store;
         ConfigGlobals globals;
         SlideshowEditGlobals edit;
         NewContainerChoices choices;
         // Holds pointers to the locals above, which therefore have to outlive the command.
         CreateContainerParts parts;
         parts.store = &store;
         parts.globals = &globals;
         parts.edit = &edit;
         parts.choices = &choices;
         parts.pages = &pages;
         parts.after_file_dialog = [] {};
         // Both hooks get empty functions, so the command can call them without a running program
         // around it.
         parts.yield = [] {};
         // The dialog is cancelled: nothing is written.
         platform::ScopedSaveFileDialogAnswerer dialogs;
         menuCrearComprimido_Click(parts);
         Seen seen;
         EXPECT_EQ(dialogs.shown().size(), 1u);
         if (!dialogs.shown().empty()) {
           seen.title = dialogs.shown()[0].title;
           // Keeps the order of the filters, so cbz has to come before cbr, and leaves a closing
           // "|" that the expected text repeats.
           for (const auto& [description, pattern] : dialogs.shown()[0].filters) seen.text += description + "|";
         }
         return std::pair{seen, Seen{T::Text("FRM1_MENU_CREATECOMPRESSEDFILE"),
                                     T::Text("FRM1_CBZFILEFILTER") + "|" + T::Text("FRM1_CBRFILEFILTER") + "|"}};
       }},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Runs the case now, with the parameter's language active, so both halves of the pair come
    // from the same table.
    const auto [seen, expected] = c.run(*this);
    EXPECT_EQ(seen, expected);
    // A key the active table lacked would show the marker instead.
    EXPECT_EQ(seen.title.find(CLanguage::GetNotFoundString()), std::string::npos);
    EXPECT_EQ(seen.text.find(CLanguage::GetNotFoundString()), std::string::npos);
    // If the active table held the English wording, seen and expected would still agree; this
    // search for fragments is what would notice it.
    for (const char* english : c.english) {
      EXPECT_EQ(seen.title.find(english), std::string::npos) << english;
      EXPECT_EQ(seen.text.find(english), std::string::npos) << english;
    }
  }
}

// German and Czech: languages whose texts for these boxes all differ from
// the English ones.
INSTANTIATE_TEST_SUITE_P(GermanAndCzech, BoxesInActiveLanguageTest, ::testing::Values(5, 6),
                         [](const ::testing::TestParamInfo<int>& info) {
                           // The name is right only while the values are 5 and 6: a third language
                           // would also be called Czech, and GoogleTest rejects duplicate names.
                           return info.param == 5 ? std::string("German") : std::string("Czech");
                         });

}  // namespace
}  // namespace folivant
