#include "mainwindow/main_window_caption.h"

#include <QAction>
#include <functional>
#include <utility>

#include "app/caption_fitting.h"
#include "app/config_lines.h"
#include "app/document_state.h"
#include "imaging/exif_properties.h"
#include "mainwindow/caption_text.h"
#include "mainwindow/frm_main.h"
#include "platform/path_parts.h"
#include "platform/shown_text.h"
#include "text/language.h"
#include "viewer/page_layout.h"

namespace folivant {
using platform::GetEntryFileNamePart;
using platform::GetFileNamePart;


MainWindowCaption::MainWindowCaption(frmMain& window, const PageListControl& pages, ViewingState state,
                                     const std::string& open_pdf_path, const PageLayoutState& layout,
                                     PageNamer shown_name)
    : window_(&window),
      pages_(pages),
      state_(state),
      open_pdf_path_(open_pdf_path),
      layout_(layout),
      shown_name_(std::move(shown_name)) {}

std::string MainWindowCaption::GetFileNameCaptionSingle(int page) const {
  switch (*state_.DocumentKind) {
    case kDocumentContainer:
      return GetEntryFileNamePart(shown_name_ ? shown_name_(pages_.List(page - 1)) : pages_.List(page - 1));
    case kDocumentImages:
      return GetFileNamePart(pages_.List(page - 1));
    case kDocumentPdf:
      return GetFileNamePart(open_pdf_path_);
    default:
      return "";
  }
}

CaptionPageState MainWindowCaption::PageState(int first, int second) const {
  CaptionPageState pages;
  pages.page = first;
  pages.second = second;
  pages.count = pages_.ListCount();
  const auto checked = [this](const char* item) { return window_ && window_->ItemChecked(item); };
  pages.double_page = checked("menuDoublePage");
  pages.manga = checked("MenuMangaDoublePage");
  pages.first_page_alone = state_.store->ConfigLines[CfgFirstPageAlone] != "0";
  return pages;
}

std::string MainWindowCaption::GetFileNameCaption(int first, int second) {
  CaptionDatePart.clear();
  const bool container = *state_.DocumentKind == kDocumentContainer;
  const std::string container_name = container ? GetFileNamePart(pages_.Tag()) : std::string();
  std::function<std::string(int)> date;
  if (*state_.DocumentKind == kDocumentImages && state_.store->ConfigLines[CfgCaptionImageDate] != "0") {
    date = [this](int page) { return FormatCaptionDate(GetDateTaken(pages_.List(page - 1))); };
  }
  CaptionNames names = ComposeCaptionNames(
      PageState(first, second), container_name, [this](int page) { return GetFileNameCaptionSingle(page); }, date);
  CaptionDatePart = std::move(names.date_part);
  return names.name;
}

std::string MainWindowCaption::Text(const char* key) const {
  CLanguage* catalogue = window_ ? window_->Context().catalogue : nullptr;
  return catalogue ? catalogue->GetString(key) : std::string(key);
}

void MainWindowCaption::SetFrmMainCaption(const std::string& name, bool loading, int first, int second) {
  // Full screen shows no title bar; leaving it puts the caption back.
  if (!window_ || window_->m_bFullScreen) return;
  const std::string suffix = CaptionZoomPart(layout_.ZoomFactorWidth, layout_.ZoomFactorHeight) + CaptionDatePart;
  const std::string loading_text = Text("FRM1_TITLELOADING");
  const std::string pages = CaptionPagesPart(PageState(first, second));
  const std::string caption = FitTitleToWidth(window_, window_->MaxFormTitle, name, pages,
                                              loading ? loading_text : suffix, loading ? suffix : loading_text);
  window_->setWindowTitle(platform::ShownText(caption));
}

}  // namespace folivant
