#pragma once
// The main window's caption while a document is shown: the names of the
// page or pair on view (after the container's name), the page numbers and
// the page count, the zoom, and for loose pictures the date each was taken,
// fitted to the title bar by cutting the name.
//
// The caption is put up in two calls, as the page change makes them: the
// name part first (GetFileNameCaption, which also works out the date part),
// then the whole caption (SetFrmMainCaption), once while the pages load and
// once more when they are shown. Names come decoded (UTF-8) from the
// back-ends; a container's page is named as the window's page namer shows
// it (mainwindow/shown_page_name.h).
#include <QPointer>
#include <string>

#include "containers/page_list_control.h"
#include "imaging/viewing_state.h"
#include "mainwindow/shown_page_name.h"

namespace folivant {

struct CaptionPageState;
struct PageLayoutState;
class frmMain;

class MainWindowCaption {
 public:
  // `pages` is the page list (its tag names the open container),
  // `open_pdf_path` the PDF on view, `layout` holds the zoom factors,
  // `shown_name` names a container's pages.
  MainWindowCaption(frmMain& window, const PageListControl& pages, ViewingState state,
                    const std::string& open_pdf_path, const PageLayoutState& layout, PageNamer shown_name);

  // The name of page `page` (1-based): the file name of the entry as
  // `shown_name` names it, of a loose picture as listed, for a PDF the PDF's
  // own file name whatever the page, else "".
  std::string GetFileNameCaptionSingle(int page) const;

  // The name part for pages first and second (-1: one page): the
  // container's file name and " \ " before the page names, two names joined
  // by "-" for a pair (the second page first in manga order). For loose
  // pictures with the date shown (line 228) it also keeps the date part
  // that SetFrmMainCaption appends; otherwise that part becomes empty.
  std::string GetFileNameCaption(int first, int second);

  // Puts the caption up: `name`, the page numbers, then the zoom and the
  // date part, or while `loading` the catalogue's loading text. The name is
  // cut to the window's MaxFormTitle, reserving the wider of the two
  // endings so that it keeps its length when loading ends. Nothing in full
  // screen.
  void SetFrmMainCaption(const std::string& name, bool loading, int first, int second);

 private:
  CaptionPageState PageState(int first, int second) const;
  std::string Text(const char* key) const;

  QPointer<frmMain> window_;
  const PageListControl& pages_;
  ViewingState state_;
  const std::string& open_pdf_path_;
  const PageLayoutState& layout_;
  PageNamer shown_name_;
  // Blank, or four blanks and the date taken of the page or pair.
  std::string CaptionDatePart;
};

}  // namespace folivant
