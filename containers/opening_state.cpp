#include "containers/opening_state.h"

#include "app/run_flags.h"

namespace folivant {

OpenedDocumentDetails& GetOpenedDocumentDetails() {
  static OpenedDocumentDetails details;
  return details;
}

LoosePictureState& GetLoosePictureState() {
  static LoosePictureState state;
  return state;
}

OpeningState ProgramOpeningState() {
  OpeningState state;
  state.DocumentKind = &DocumentKind;
  state.CurrentPage = &CurrentPage;
  state.SecondPage = &SecondPage;
  state.OpenPdfPath = &OpenPdfPath;
  state.DocumentFromOtherInstance = &DocumentFromOtherInstance;
  state.details = &GetOpenedDocumentDetails();
  state.pictures = &GetLoosePictureState();
  state.globals = &GetConfigGlobals();
  state.usage = &GetRunUsage();
  state.folders = &GetRunFolders();
  state.password = &GetArchivePasswordState();
  state.store = &GetConfigStore();
  return state;
}

}  // namespace folivant
