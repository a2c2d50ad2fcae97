#include "imaging/viewing_state.h"

namespace folivant {

ViewerGlobals& GetViewerGlobals() {
  static ViewerGlobals globals;
  return globals;
}

ViewingState ProgramViewingState() {
  ViewingState state;
  state.DocumentKind = &DocumentKind;
  state.CurrentPage = &CurrentPage;
  state.SecondPage = &SecondPage;
  state.globals = &GetConfigGlobals();
  state.folders = &GetRunFolders();
  state.store = &GetConfigStore();
  state.viewer = &GetViewerGlobals();
  return state;
}

}  // namespace folivant
