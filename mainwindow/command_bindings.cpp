/*
 * Ties the names of menu items, buttons and internal steps to small handlers that call the window
 * or the document side's command objects. A click reaches CommandTable::Run, which looks up the
 * newest handler bound to that name, then a forward to another command, so a binding made here
 * wins over a forward of the same name. Steps such as RenameDialog have no control of their own
 * and are run by name from other commands. Several dialog handlers build a local Host object
 * through which the dialog reads and drives the window. Handlers keep pointers to the objects they
 * call, and the Scope takes its bindings back when it is destroyed, so those objects must outlive
 * the Scope.
 */
#include "mainwindow/command_bindings.h"

#include <QAction>
#include <QPointer>
#include <string>

#include "app/config_placement.h"
#include "app/config_validation.h"
#include "app/document_state.h"
#include "app/shared_document_lists.h"
#include "authoring/create_container_command.h"
#include "authoring/desktop_file_associations.h"
#include "authoring/file_associations_menu.h"
#include "authoring/file_list_picker.h"
#include "authoring/frm_rename_file.h"
#include "library/frm_delete_slots.h"
#include "library/frm_search_cb.h"
#include "library/frm_statistics.h"
#include "mainwindow/dialog_launchers.h"
#include "mainwindow/document_list_commands.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/main_window_commands.h"
#include "mainwindow/main_window_magnifier.h"
#include "mainwindow/main_window_opening.h"
#include "mainwindow/main_window_side_list.h"
#include "mainwindow/main_window_side_panel.h"
#include "mainwindow/main_window_viewer.h"
#include "mainwindow/menu_table.h"
#include "mainwindow/open_commands.h"
#include "mainwindow/page_output_commands.h"
#include "mainwindow/rotation_commands.h"
#include "media/media_strip.h"
#include "platform/file_dialog/folder_dialog.h"
#include "printing/frm_preview.h"
#include "printing/frm_preview_pres.h"
#include "printing/frm_slideshow_times.h"
#include "printing/page_thumbnails.h"
#include "settings/frm_about.h"
#include "settings/frm_filter.h"
#include "settings/frm_go_to_page.h"
#include "settings/frm_line_jump.h"
#include "settings/frm_main_screen_style.h"
#include "settings/frm_mouse_config.h"
#include "settings/frm_related_packages.h"
#include "settings/frm_short_keys_custom.h"
#include "settings/frm_slideshow_interval.h"
#include "viewer/magnifier.h"

namespace folivant {

namespace {

// The main window's items menuGetBookmark(0..8): caption and whether shown.
std::vector<std::pair<std::string, bool>> MainBookmarkItems(frmMain& window) {
  std::vector<std::pair<std::string, bool>> items;
  // Hidden items are listed too, so the position in the vector stays equal to the slot number:
  // entry 3 is menuGetBookmark(3) whether or not it is shown.
  for (int slot = 0; slot < kBookmarkCount; ++slot) {
    const QAction* item = window.Item("menuGetBookmark", slot);
    items.emplace_back(item->text().toStdString(), item->isVisible());
  }
  return items;
}

}  // namespace

// LanguageItem and Media are read while binding, so the language items and the media strip must
// exist before this is called. Items named inside a handler are looked up only when it runs.
void BindWindowCommands(CommandTable::Scope& scope, frmMain& window) {
  // The handlers outlive this call, so they copy this pointer rather than refer to anything local.
  frmMain* w = &window;
  scope.Bind("MenuSalir", [w] { w->MenuSalir_Click(); });
  // The upper bound is included, which makes nine items, 0 to 8. The number is captured by value,
  // so each handler keeps its own language after the loop has moved on.
  for (int language = 0; language <= 8; ++language) {
    const QAction* item = window.LanguageItem(language);
    // The name comes from the action itself, so the binding follows whatever the item is called in
    // the window instead of repeating the names here.
    scope.Bind(item->objectName().toStdString(), [w, language] { w->MenuLanguage_Click(language); });
  }
  scope.Bind("mnuWinampNone", [w] { w->mnuWinampNone_Click(); });
  scope.Bind("mnuWinampAutohide", [w] { w->mnuWinampAutohide_Click(); });
  scope.Bind("mnuWinampAutohideEvents", [w] { w->mnuWinampAutohideEvents_Click(); });
  scope.Bind("mnuWinampVisible", [w] { w->mnuWinampVisible_Click(); });
  scope.Bind("mnuSiempreEncima", [w] { w->mnuSiempreEncima_Click(); });

  // The control bar.
  scope.Bind("mnuBloquearBarra", [w] { w->mnuBloquearBarra_Click(); });
  scope.Bind("mnuBloquearBarraSoloFullScreen", [w] { w->mnuBloquearBarraSoloFullScreen_Click(); });
  // The position is handed over as text, not as a number. The context menu's twins, such as
  // mnuPopupBarraIzq, reach these three handlers through the table's forwards and need no binding
  // here.
  scope.Bind("mnuBarraIzq", [w] { w->SetControlBarPosition("0"); });
  scope.Bind("mnuBarraDcha", [w] { w->SetControlBarPosition("1"); });
  scope.Bind("mnuBarraArriba", [w] { w->SetControlBarPosition("2"); });

  // Full screen.
  scope.Bind("MenuFullScreen", [w] { w->menuFullScreen_Click(); });
  scope.Bind("MenuFullScreenMultiMonitor", [w] { w->MenuFullScreenMultiMonitor_Click(); });
  scope.Bind("mnuInitFullScreen", [w] { w->mnuInitFullScreen_Click(); });
  scope.Bind("menuVerNumeroPagNo", [w] { w->menuVerNumeroPagNo_Click(); });
  scope.Bind("menuVerNumeroPagYes", [w] { w->menuVerNumeroPagYes_Click(); });
  scope.Bind("menuVerNumeroPagAuto", [w] { w->menuVerNumeroPagAuto_Click(); });

  // The side list's panel.
  scope.Bind("menuVerLista", [w] { w->SidePanel().menuVerLista_Click(); });

  // File-type associations: this program becomes the desktop's opener of
  // the comic types, the picture types or both, in the user's own folders.
  const auto associate = [](void (*command)(FileAssociations&, const ProgramLocation&)) {
    // Only the function pointer is captured, by value, so the returned handler does not depend on
    // the local helper that made it.
    return [command] {
      // The folders and the program's location are worked out on each run, not while binding, so
      // the command uses the values in force when the user picks it.
      DesktopFileAssociations associations(XdgFoldersFromEnvironment());
      command(associations, CurrentProgramLocation());
    };
  };
  scope.Bind("menuAsociarcb", associate(&AssociateComicFileTypes));
  scope.Bind("menuAsociarImagenes", associate(&AssociatePictureFileTypes));
  scope.Bind("menuAsociarTodo", associate(&AssociateAllFileTypes));

  // ---- The screen style dialog: every change previews on this window ----
  scope.Bind("StyleDialog", [w] {
    // Passes the dialog's changes on to the window. The object lives on the handler's stack, so it
    // is valid only until ShowScreenStyleDialog returns.
    struct Host final : ScreenStyleHost {
      explicit Host(frmMain& window) : window_(window) {}
      void UpdateCustomizedConf(int style, bool change_back_colour) override {
        window_.UpdateCustomizedConf(style, change_back_colour);
      }
      void SetAutoBackColourMarks(bool on) override {
        // The main item and its context-menu twin are marked together so that they agree.
        // setChecked does not emit triggered, the signal the command table listens to, so neither
        // item's command runs because of this; a missing item is skipped.
        for (const char* name : {"menuCambiarColorAutomatic", "mnuPopupCambiarColorAutomatic"}) {
          if (QAction* item = window_.Item(name)) item->setChecked(on);
        }
      }
      frmMain& window_;
    } host(*w);
    ShowScreenStyleDialog(*w, host, *w->Context().store);
  });

  // ---- The media strip: its buttons and its auto-hide ----
  MediaStrip* media = &window.Media();
  // The strip's buttons and the two steps below share one pointer taken at binding time, so the
  // window must keep the same MediaStrip object for as long as these bindings last.
  scope.Bind("CmdWinampPlay", [media] { media->CmdWinampPlay_Click(); });
  scope.Bind("CmdWinampPause", [media] { media->CmdWinampPause_Click(); });
  scope.Bind("CmdWinampStop", [media] { media->CmdWinampStop_Click(); });
  scope.Bind("CmdWinampRev", [media] { media->CmdWinampRev_Click(); });
  scope.Bind("CmdWinampFw", [media] { media->CmdWinampFw_Click(); });
  scope.Bind("CmdWinampVolumeDown", [media] { media->CmdWinampVolumeDown_Click(); });
  scope.Bind("CmdWinampVolumeUp", [media] { media->CmdWinampVolumeUp_Click(); });
  // Showing and hiding have no button or menu item: they are step entries, run by name through the
  // table.
  scope.Bind("ShowMediaStrip", [media] { media->SacarPctWinamp(); });
  scope.Bind("HideMediaStrip", [media] { media->MeterPctWinamp(); });
}

// Collects the document side's command objects once and binds every handler to them. The objects
// must stay at the same address until the scope is gone, because nothing is looked up again
// through the opening for those captured directly.
void BindReadingCommands(CommandTable::Scope& scope, frmMain& window, MainWindowOpening& opening) {
  MainWindowCommands& c = opening.Commands();
  // Some handlers capture these local references with an ampersand. That refers to the command
  // object itself and not to the local name, so the capture stays good after this function has
  // returned.
  PageCommands& pages = c.Pages();
  ZoomCommands& zoom = c.Zoom();
  DoublePageCommands& double_page = c.DoublePage();
  LayoutOptionCommands& layout = c.LayoutOptions();
  BackColourCommands& colours = c.BackColours();
  PagePreparationCommands& preparation = c.PagePreparation();
  Magnifier& lens = c.Magnifier().Lens();
  RotationCommands& rotation = opening.Rotation();
  MainWindowSideList& side_list = opening.SideList();
  // Pointers, unlike the references above, must be captured by value: a handler that captured one
  // with an ampersand would refer to a local variable that ends with this function.
  MainWindowOpening* o = &opening;
  MainWindowCommands* cp = &c;
  frmMain* w = &window;

  // ---- Pages and the slide show ----
  scope.Bind("MenuSiguiente", [&pages] { pages.MenuSiguiente_Click(); });
  scope.Bind("MenuAnterior", [&pages] { pages.MenuAnterior_Click(); });
  scope.Bind("MenuPagina", [cp] { cp->MenuPagina_Click(); });
  // The trigger has flipped the check mark already.
  scope.Bind("menuAutoShow", [cp, w] { cp->Show().Apply(w->Table().Checked("menuAutoShow")); });
  scope.Bind("menuSelecIntervaloAutoShow", [cp] { cp->menuSelecIntervaloAutoShow_Click(); });
  scope.Bind("SaltoDeLinea", [o] { o->SaltoDeLinea(); });
  // The go-to-page dialog: the chosen page shows with the focus on the page
  // and its transition.
  scope.Bind("PageNumberDialog", [w, o] {
    // Lets the dialog ask for the page count and the current page at the moment it needs them,
    // rather than receive numbers fixed when it opened.
    struct Host final : GoToPageHost {
      explicit Host(MainWindowOpening& opening) : opening_(opening) {}
      int PageCount() const override { return opening_.Pages().ListCount(); }
      // The namespace is spelled out because the method has the same name as the global and would
      // hide it inside this struct.
      int CurrentPage() const override { return folivant::CurrentPage; }
      void GoToPage(int page) override {
        opening_.Viewer().GoToPage(page, 0, /*giveFocus=*/true, false, false, false, false, false, /*animate=*/true);
      }
      MainWindowOpening& opening_;
    } host(*o);
    ShowGoToPageDialog(*w, host);
  });
  // The store is fetched from the window's context when the dialog opens, so it has to be set by
  // then but not while binding.
  scope.Bind("IntervalDialog", [w] { ShowSlideshowIntervalDialog(*w, *w->Context().store, GetConfigGlobals()); });

  // ---- Zoom and fit ----
  scope.Bind("MenuVerAncho", [&zoom] { zoom.Run(ZoomCommand::FitWidth); });
  // Fitting and zooming share one entry point, and the enum value alone tells them apart. The
  // toolbar buttons and context-menu twins for these commands are forwards in the table.
  scope.Bind("menuVerAmbos", [&zoom] { zoom.Run(ZoomCommand::FitBoth); });
  scope.Bind("MenuVerAlto", [&zoom] { zoom.Run(ZoomCommand::FitHeight); });
  scope.Bind("MenuVista100", [&zoom] { zoom.Run(ZoomCommand::ActualSize); });
  scope.Bind("MenuAumentar", [&zoom] { zoom.Run(ZoomCommand::ZoomIn); });
  scope.Bind("MenuReducir", [&zoom] { zoom.Run(ZoomCommand::ZoomOut); });

  // ---- Double page ----
  scope.Bind("menuDoublePage", [&double_page] { double_page.menuDoublePage_Click(); });
  scope.Bind("menuDoublePageChangePairs", [&double_page] { double_page.menuDoublePageChangePairs_Click(); });
  scope.Bind("menuDoublePageH", [&double_page] { double_page.menuDoublePageH_Click(); });
  scope.Bind("menuDoublePageV", [&double_page] { double_page.menuDoublePageV_Click(); });
  scope.Bind("menudoublepagseparation", [&double_page] { double_page.menudoublepagseparation_Click(); });
  scope.Bind("mnuDoublePageNativas", [&double_page] { double_page.mnuDoublePageNativas_Click(); });
  scope.Bind("MenuMangaDoublePage", [&double_page] { double_page.MenuMangaDoublePage_Click(); });
  // This button has a click handler here and a press handler below. Both run for an ordinary left
  // click: the press handler when the mouse goes down, this one on release.
  scope.Bind("cmdDoublePage", [&double_page] { double_page.cmdDoublePage_Click(); });
  scope.Bind("cmdDoublePagePairs", [&double_page] { double_page.cmdDoublePagePairs_Click(); });
  // Any press on the double-page button shows its submenu in the menu bar
  // afterwards; the right button pops the submenu up.
  scope.BindPress("cmdDoublePage", [cp, w](Qt::MouseButton button, QPoint global) {
    // A right press does not lead to a click, since Qt's tool buttons emit clicked for the left
    // button only, so the popup has to be opened from the press.
    if (button == Qt::RightButton) cp->PopUpMenu("menuDoublePageIndex", global);
    if (QAction* item = w->Item("menuDoublePageIndex")) item->setVisible(true);
  });

  // ---- Layout options ----
  scope.Bind("menuNoCentrarZoom", [&layout] { layout.ChooseCentring(ZoomCentring::None); });
  // Centring is one choice among four values, so the four items share ChooseCentring instead of
  // having a handler method each.
  scope.Bind("menuHCentrarZoom", [&layout] { layout.ChooseCentring(ZoomCentring::Horizontal); });
  scope.Bind("menuVCentrarZoom", [&layout] { layout.ChooseCentring(ZoomCentring::Vertical); });
  scope.Bind("menuHVCentrarZoom", [&layout] { layout.ChooseCentring(ZoomCentring::Both); });
  scope.Bind("menuPermitirDeformarAlAjustar", [&layout] { layout.menuPermitirDeformarAlAjustar_Click(); });
  scope.Bind("menuPermitirAmpliarAlAjustar", [&layout] { layout.menuPermitirAmpliarAlAjustar_Click(); });
  scope.Bind("menuAutoShowByLine", [&layout] { layout.menuAutoShowByLine_Click(); });
  scope.Bind("mnuDesplazamientoSuave", [&layout] { layout.mnuDesplazamientoSuave_Click(); });

  // ---- Colours and interface style ----
  scope.Bind("menuCambiarColor", [&colours] { colours.menuCambiarColor_Click(); });
  scope.Bind("menuCambiarColorAutomatic", [&colours] { colours.menuCambiarColorAutomatic_Click(); });
  // This twin has a method of its own, whereas mnuPopupCambiarColor is forwarded to its main item.
  // Its own mark turns when it is clicked, so the two automatic-colour marks have to be kept equal
  // by code.
  scope.Bind("mnuPopupCambiarColorAutomatic", [&colours] { colours.mnuPopupCambiarColorAutomatic_Click(); });
  scope.Bind("menuCustom", [cp] { cp->menuCustom_Click(); });

  // ---- Page preparation ----
  scope.Bind("mnuNormColor", [&preparation] { preparation.mnuNormColor_Click(); });
  scope.Bind("mnuConfNorm", [&preparation] { preparation.mnuConfNorm_Click(); });
  scope.Bind("mnuTrans", [&preparation] { preparation.mnuTrans_Click(); });
  scope.Bind("mnuReduceMargin", [&preparation] { preparation.mnuReduceMargin_Click(); });
  scope.Bind("mnuReduceMarginOnlyCb", [&preparation] { preparation.mnuReduceMarginOnlyCb_Click(); });
  scope.Bind("mnuUseEXIF", [&preparation] { preparation.mnuUseEXIF_Click(); });
  scope.Bind("cmdFilter", [&preparation] { preparation.cmdFilter_Click(); });
  scope.Bind("cmdTrans", [&preparation] { preparation.cmdTrans_Click(); });
  // The transition settings item and button open frmTransition through the
  // window's modal-dialog steps.
  scope.Bind("TransitionDialog", [cp] { cp->OpenTransitionDialog(); });

  // ---- Rotation ----
  RotationCommands* r = &rotation;
  scope.Bind("menuGirarHorario", [r] { r->menuGirarHorario_Click(); });
  scope.Bind("menuGirarAntihorario", [r] { r->menuGirarAntihorario_Click(); });
  scope.Bind("menuGuardarGirada", [r] { r->menuGuardarGirada_Click(); });
  scope.Bind("mnuAutoSaveRotated", [r] { r->mnuAutoSaveRotated_Click(); });
  // Qt has set the trigger's new mark by the time these run; the item and
  // its mirror ask for the same change.
  for (const auto& [item, clockwise] : {std::pair{"menuGirarTodasiHorario", true}, std::pair{"mnuPopupRotateAll", true},
                                        std::pair{"menuGirarTodasAntiHorario", false},
                                        std::pair{"mnuPopupRotateAllCounter", false}}) {
    // The pair's members are copied into the handler under the same names. The item name is a
    // pointer to a string literal, which lives as long as the program, so keeping only the pointer
    // is enough.
    scope.Bind(item, [r, w, item = item, clockwise = clockwise] {
      // The mark is read from the item that was triggered, not from its mirror, which may still
      // show the old state. Ticking mnuPopupRotateAll gives RotateAllToggle(true, true); unticking
      // menuGirarTodasAntiHorario gives RotateAllToggle(false, false).
      r->RotateAllToggle(clockwise, w->Table().Checked(item));
    });
  }
  for (int index = 0; index < 3; ++index) {
    scope.Bind(ArrayItemName("mnuPopUpSaveQi", index), [r, index] { r->mnuPopUpSaveQi_Click(index); });
  }
  // The turn button acts on the press: the right button turns anticlockwise.
  scope.BindPress("cmdGirarHorario", [r, w](Qt::MouseButton button, QPoint) {
    // There is no click handler for this button. The click that follows a left press still reaches
    // CommandTable::Run, which finds a press binding and returns quietly, so the page turns once.
    // Any button other than the right one turns clockwise.
    if (button == Qt::RightButton) {
      r->menuGirarAntihorario_Click();
    } else {
      r->menuGirarHorario_Click();
    }
    // Moves the keyboard focus off the button to the window's cmdHaveFocus, provided that control
    // exists and is enabled.
    w->Table().ParkFocus();
  });
  // Saving answers the click, while the press binding below reports which mouse button went down.
  // On a left click the press handler is called first.
  scope.Bind("CmdGuardarGirada", [r, w] {
    r->menuGuardarGirada_Click();
    w->Table().ParkFocus();
  });
  scope.BindPress("CmdGuardarGirada", [r](Qt::MouseButton button, QPoint) { r->CmdGuardarGirada_MouseDown(button); });

  // ---- Magnifier ----
  Magnifier* m = &lens;
  // The menu item and the button call the same method, so either one can undo what the other did.
  scope.Bind("mnuLupaActivate", [m] { m->cmdModoZoom_Click(); });
  scope.Bind("cmdModoZoom", [m] { m->cmdModoZoom_Click(); });
  for (int choice = 0; choice < 3; ++choice) {
    // Item names count from 1 and choices from 0: choice 0 is bound to menuLupaZoom1 and calls
    // ChooseLevel(0), choice 2 to menuLupaZoom3 and calls ChooseLevel(2).
    scope.Bind("menuLupaZoom" + std::to_string(choice + 1), [m, choice] { m->ChooseLevel(choice); });
    scope.Bind("menuLupaSize" + std::to_string(choice + 1), [m, choice] { m->ChooseSize(choice); });
  }

  // ---- The side list's menu and its key commands ----
  MainWindowSideList* s = &side_list;
  // The arguments tell the list where the request came from. This menu passes true, false, 0; the
  // key steps further down pass false, false, 0; the thumbnail window passes false, true and the
  // page it has selected. DeletePageFiles follows the same pattern.
  scope.Bind("menuListFPEliminar", [s] { s->RemovePages(true, false, 0); });
  scope.Bind("menuListFPBorrarDelDisco", [s] { s->DeletePageFiles(true, false, 0); });
  // The second argument asks for all pages. The key step RenameShownPages passes false for both,
  // and the thumbnail window passes true first, then its own choice, then the page.
  scope.Bind("menuListFPRenameImage", [s] { s->RenamePages(true, false); });
  scope.Bind("menuListFPRenameImageAll", [s] { s->RenamePages(false, true); });
  scope.Bind("menuListFPAddImage", [s] { s->AddPictures(); });
  scope.Bind("menuListFPSubir", [s] { s->MoveUp(); });
  scope.Bind("menuListFPBajar", [s] { s->MoveDown(); });
  scope.Bind("menuListFPVerLista", [w] { w->SidePanel().HideFilePanel(); });
  scope.Bind("menuListFPExtraerDirect", [w] {
    // Run does not look at whether an item is enabled, so the test is made here against the main
    // extract item. While that item is disabled, this command does nothing.
    if (w->Table().Enabled("menuExtraerACarpeta")) w->Table().Run("ExtractDirect");
  });
  // The rename dialog of the side list's rename commands: it renames the
  // files and renews the list and the caption itself.
  scope.Bind("RenameDialog", [w, o, s] {
    MainWindowViewer* view = &o->ViewerSide();
    // Whether all pages or a single one are renamed is read from the side list's two members as
    // the dialog opens, so they must be set before this step is run.
    ShowRenameDialog(*w, o->Pages(), DocumentKind, s->RenameAllPages, s->RenamePageIndex, [view] {
      view->FP_ActualizarListBox();
      // CurrentPage and SecondPage are globals read when the callback runs, after the renaming,
      // and not when the dialog opened. The caption therefore shows the new name of the page then
      // on view.
      view->SetFrmMainCaption(view->GetFileNameCaption(CurrentPage, SecondPage), false, CurrentPage, SecondPage);
    });
  });
  // These three are steps without a menu item. They act on the list's own selection, which is why
  // no page number is given.
  scope.Bind("RemoveSelectedPages", [s] { s->RemovePages(false, false, 0); });
  scope.Bind("DeleteSelectedPageFiles", [s] { s->DeletePageFiles(false, false, 0); });
  scope.Bind("RenameShownPages", [s] { s->RenamePages(false, false); });

  // ---- Opening documents: the open dialogs and the neighbouring containers ----
  OpenCommands* open = &opening.Open();
  scope.Bind("MenuUnaImagen", [open] { open->MenuUnaImagen_Click(); });
  scope.Bind("MenuDirectorio", [open] { open->MenuDirectorio_Click(); });
  scope.Bind("MenuAbrirPDF", [open] { open->MenuAbrirPDF_Click(); });
  scope.Bind("MenuAbrirComprimido", [open] { open->MenuAbrirComprimido_Click(); });
  scope.Bind("mnuPrevCBFile", [open] { open->mnuPrevCBFile_Click(); });
  scope.Bind("mnuNextCBFile", [open] { open->mnuNextCBFile_Click(); });
  // The context menu's two entries are bound straight to the main items' methods, not through a
  // forward, so the main items' enabled state is not consulted here.
  scope.Bind("mnuPopUpPrevCb", [open] { open->mnuPrevCBFile_Click(); });
  scope.Bind("mnuPopUpNextCb", [open] { open->mnuNextCBFile_Click(); });
  // A hand-picked list of pictures: the picker fills the page list itself.
  scope.Bind("MenuListaArchivos", [cp] { cp->Dialogs().RunFull("FilePickerDialog", RepublishRule::Loose, false); });
  // Run by name from MenuListaArchivos above. The context is built anew each time, so nothing from
  // an earlier visit to the picker is carried over.
  scope.Bind("FilePickerDialog", [w, o] {
    FilePickerContext context;
    context.store = w->Context().store;
    context.document_kind = DocumentKind;
    context.pages = o->Pages().Items();
    context.open_list = [o](const std::vector<std::string>& paths) {
      // The page and the rating are dealt with first, while the page list and DocumentKind still
      // describe the document being left. SetItems and the assignment below replace both, so these
      // calls cannot move after them.
      o->SaveRememberedPage();
      o->UpdateAutomaticRating();
      o->Pages().SetItems(paths);
      // The kind is set before the viewing session opens, so that the session starts with the new
      // list and the matching kind together.
      DocumentKind = kDocumentImages;
      o->OpenViewingSession(1, false);
    };
    ShowFilePicker(*w, std::move(context));
  });

  // ---- Recent documents, bookmarks, reading-position switches ----
  // The switches' marks have turned by the time their handlers run.
  DocumentListCommands* d = &opening.DocumentLists();
  for (int index = 0; index < 10; ++index) {
    scope.Bind(ArrayItemName("MenuReciente", index), [d, index] { d->MenuReciente_Click(index); });
  }
  scope.Bind("menuBorrarRecientes", [d] { d->menuBorrarRecientes_Click(); });
  scope.Bind("mnuDoNotSaveRecent", [d] { d->mnuDoNotSaveRecent_Click(); });
  // Setting and getting use the same slot number, 0 to 8, which is also the position of the slot
  // in MainBookmarkItems.
  for (int slot = 0; slot < 9; ++slot) {
    scope.Bind(ArrayItemName("MenuSetBookmark", slot), [d, slot] { d->MenuSetBookmark_Click(slot); });
    scope.Bind(ArrayItemName("menuGetBookmark", slot), [d, slot] { d->menuGetBookmark_Click(slot); });
  }
  scope.Bind("menuBorrarBookmarks", [d] { d->menuBorrarBookmarks_Click(); });
  scope.Bind("mnuGuardarPosicion", [d] { d->mnuGuardarPosicion_Click(); });
  scope.Bind("mnuContinuarUltVisionado", [d] { d->mnuContinuarUltVisionado_Click(); });
  scope.Bind("mnuShowFileInfo", [d] { d->mnuShowFileInfo_Click(); });

  // ---- Dialog launchers, each inside the modal-dialog protocol ----
  DialogLaunchers* l = &opening.Launchers();
  scope.Bind("menuSearch", [l] { l->menuSearch_Click(); });
  scope.Bind("mnuPreviews", [l] { l->mnuPreviews_Click(); });
  scope.Bind("mnuSaltoDeLinea", [l] { l->mnuSaltoDeLinea_Click(); });
  scope.Bind("menuRelatedPackages", [l] { l->menuRelatedPackages_Click(); });
  scope.Bind("menuStatistics", [l] { l->menuStatistics_Click(); });
  scope.Bind("MenuMouseConfig", [l] { l->MenuMouseConfig_Click(); });
  scope.Bind("MenuTeclasRapidas", [l] { l->MenuTeclasRapidas_Click(); });
  scope.Bind("MenuAcerca", [l] { l->MenuAcerca_Click(); });
  scope.Bind("mnuNewVersion", [l] { l->mnuNewVersion_Click(); });
  // The windows the launchers open.
  scope.Bind("LineJumpDialog", [w] { ShowLineJumpDialog(*w, *w->Context().store); });
  // The library: the container chosen there opens after the protocol ends.
  scope.Bind("LibraryDialog", [w, o] {
    // Gives the library live access to the window and the document side. It is a stack object, so
    // it must not be used after ShowLibraryDialog has returned.
    struct Host final : LibraryDialogHost {
      Host(frmMain& window, MainWindowOpening& opening) : window_(window), opening_(opening) {}
      int DocumentKind() const override { return folivant::DocumentKind; }
      std::string OpenContainerPath() const override { return opening_.Pages().Tag(); }
      // Read from the menu item at each call, so the answer follows the item's present mark.
      bool AlwaysOnTopChecked() const override { return window_.ItemChecked("mnuSiempreEncima"); }
      std::string DataFolder() const override { return ProgramDataFolder(); }
      std::string PickFolder(QWidget* owner, const std::string& title, const std::string& start) override {
        platform::PickFolderRequest request;
        request.title = title;
        request.start_folder = start;
        // Only the folder is passed on; whatever else the picker's result holds is dropped.
        return platform::PickFolder(request, owner).folder;
      }
      // Bookmarks and favourite folders.
      const CReadWriteFile* SettingsFile() const override { return window_.Context().settings_file; }
      void WriteConfigNow() override { window_.RunConfigWriterNow(); }
      void ActualizarBookmarks() override { window_.ActualizarBookmarks(); }
      // Uses the same list as the dialog that clears bookmarks, so both show the same captions in
      // the same order.
      std::vector<std::pair<std::string, bool>> BookmarkItems() const override { return MainBookmarkItems(window_); }
      void OpenDocumentAt(const std::string& path, int page) override { opening_.OpenDocumentAt(path, page); }
      frmMain& window_;
      MainWindowOpening& opening_;
    } host(*w, *o);
    // The member is overwritten on every run, so a choice left from an earlier visit cannot be
    // taken for the present one.
    w->m_sOpenFileSearched = ShowLibraryDialog(host, *w->Context().store, w);
  });

  // ---- Extracting, printing and copying the pages on view ----
  // The commands run their dialog and progress window as a step inside the
  // modal-dialog protocol; the context menu's copy is a twin of the main
  // item's.
  PageOutputCommands* output = &opening.PageOutput();
  scope.Bind("menuExtraerACarpeta", [output] { output->menuExtraerACarpeta_Click(); });
  scope.Bind("ExtractDirect", [output] { output->ExtractDirect(); });
  // The full dialog and the quick job share RunExtraction, and the flag alone separates them:
  // false here, true for QuickExtractJob.
  scope.Bind("ExtractDialog", [output] { output->RunExtraction(false); });
  scope.Bind("QuickExtractJob", [output] { output->RunExtraction(true); });
  scope.Bind("menuImprimir", [output] { output->menuImprimir_Click(); });
  scope.Bind("PrintDialog", [output] { output->RunPrintDialog(); });
  scope.Bind("mnuCopiarPortapapeles", [output] { output->CopyToClipboard(); });

  // ---- Library tools: usage statistics and clearing bookmarks ----
  scope.Bind("StatisticsDialog", [w] {
    // The configuration lines are passed by address, not copied, so the store must stay alive
    // while the window uses them. The always-on-top state is taken once, as the window opens.
    ShowStatisticsDialog({&w->Context().store->ConfigLines, w->Context().usage, w->ItemChecked("mnuSiempreEncima")},
                         w);
  });
  scope.Bind("DeleteBookmarkDialog", [w] {
    DeleteSlotsParts parts;
    parts.kind = SlotKind::Bookmarks;
    parts.items = MainBookmarkItems(*w);
    parts.always_on_top = w->ItemChecked("mnuSiempreEncima");
    // Called by the dialog with the slots the user chose. It captures the window pointer by value
    // because it is stored in parts and moved into the dialog call.
    parts.clear = [w](const std::vector<int>& chosen) {
      std::vector<int> indexes;
      // The dialog numbers the slots from 1 and the store from 0, so choosing 1 and 3 clears
      // indexes 0 and 2.
      for (const int n : chosen) indexes.push_back(n - 1);
      ClearBookmarkSlots(*w->Context().store, w->Context().settings_file, indexes);
      // The writer must run after the slots are cleared; run earlier, it would still find the old
      // bookmarks.
      w->RunConfigWriterNow();
    };
    ShowDeleteSlots(std::move(parts), w);
  });

  // ---- Creating a container from the pages on view ----
  // The whole chain (save dialog, password, description, progress) runs
  // inside the modal-dialog protocol; the window may go away meanwhile.
  scope.Bind("menuCrearComprimido", [w, o, cp] {
    // QPointer turns null by itself when the window is destroyed, which a plain pointer cannot
    // show. CommandTable::Run calls a copy of this handler, so the captured pointers themselves
    // survive even if the binding is taken back during the run.
    const QPointer<frmMain> window(w);
    // The value returned here identifies this run and must be kept for EndModalDialog below.
    const ModalDialogRun run = cp->Dialogs().BeginModalDialog();
    ProgressCreateHooks hooks;
    // Holds the guarded pointer, not the plain one, so a container finished after the window has
    // gone is simply not added to the recent list.
    hooks.add_recent = [window](const std::string& path) {
      if (window) window->AñadirReciente(path);
    };
    // The program-wide counter is the default; the window's own usage record replaces it on the
    // next line when the context has one. The store below is chosen the same way.
    hooks.containers_created = &GetRunUsage().RunContainersCreated;
    if (w->Context().usage != nullptr) hooks.containers_created = &w->Context().usage->RunContainersCreated;
    CreateContainerParts parts = ProgramCreateContainerParts(
        w, w->Context().store != nullptr ? *w->Context().store : GetConfigStore(), o->Pages(),
        o->PageLoading().backends, std::move(hooks));
    // The time editor shows the pages on view as thumbnails, and its
    // preview button plays the edited times over them.
    const int page_count = o->Pages().ListCount();
    // The page count is fixed when the command starts, while the preview asks for ListCount each
    // time. Everything is captured by value except the document side, which is reached through its
    // pointer and must still exist when the editor opens.
    parts.editor = [o, page_count](QWidget& dialog) {
      SlideshowEditGlobals& edit = GetSlideshowEditGlobals();
      return ShowSlideshowTimesEditor(
          dialog, GetConfigGlobals(), edit, page_count,
          MakeSlideshowPreview(edit, [o] { return o->Pages().ListCount(); },
                               LivePageThumbnails(o->Pages(), o->PageLoading())),
          DetachedPageThumbnails(o->Pages(), o->PageLoading()));
    };
    menuCrearComprimido_Click(parts);
    // The test covers cp as well as the window, since the document side's commands may have gone
    // with it. In that case the modal run is left without its closing step.
    if (window) cp->Dialogs().EndModalDialog(run, RepublishRule::Strict);
  });

  // ---- The thumbnail window: the pages as thumbnails, made off the
  // interface thread from a copy of the document; its page commands run
  // the side list's and the extraction's commands on its selected page ----
  scope.Bind("ThumbnailsDialog", [w, o, l, s] {
    // Answers the grid's questions and turns its page commands into calls on the side list and the
    // extraction commands. The references it holds are good only while this handler is running.
    struct Host final : ThumbnailGridHost {
      Host(frmMain& window, MainWindowOpening& opening, DialogLaunchers& launchers, MainWindowSideList& list)
          : window_(window), opening_(opening), launchers_(launchers), list_(list) {}
      int PageCount() const override { return opening_.Pages().ListCount(); }
      int CurrentPage() const override { return folivant::CurrentPage; }
      ThumbnailSource Thumbnails() override {
        return DetachedPageThumbnails(opening_.Pages(), opening_.PageLoading());
      }
      void GoToPage(int page) override {
        opening_.Viewer().GoToPage(page, 0, /*giveFocus=*/true, false, false, false, false, false, /*animate=*/true);
      }
      bool ItemEnabled(std::string_view item) const override { return window_.Table().Enabled(item); }
      QString ItemText(std::string_view item) const override {
        const QAction* action = window_.Item(item);
        // An item the window does not have gives an empty text instead of a null access.
        return action != nullptr ? action->text() : QString();
      }
      void RunPageCommand(GridPageCommand command, int page) override {
        switch (command) {
          case GridPageCommand::Extract:
          case GridPageCommand::ExtractDirect:
            // Click and Run take only a command name, so the page travels through these two
            // members. Extracting page 12 sets PreviewSelectedPage to 12 and raises the flag
            // before the command starts.
            opening_.PageOutput().ExtractFromPreviews = true;
            opening_.PageOutput().PreviewSelectedPage = page;
            if (command == GridPageCommand::Extract) {
              window_.Table().Click("menuExtraerACarpeta");
            } else {
              // Goes through the side list's item rather than straight to ExtractDirect, so the
              // enabled test bound there applies here too.
              window_.Table().Run("menuListFPExtraerDirect");
            }
            // The flag is lowered once the command has returned, so that a later extraction from
            // the main menu is not taken for one from the grid. PreviewSelectedPage keeps its old
            // value.
            opening_.PageOutput().ExtractFromPreviews = false;
            break;
          case GridPageCommand::Remove:
            list_.RemovePages(false, true, page);
            break;
          case GridPageCommand::DeleteFromDisk:
            list_.DeletePageFiles(false, true, page);
            break;
          case GridPageCommand::Rename:
          case GridPageCommand::RenameAll:
            // Both rename commands name the selected page. For page 5, Rename gives
            // RenamePages(true, false, 5) and RenameAll gives RenamePages(true, true, 5).
            list_.RenamePages(true, command == GridPageCommand::RenameAll, page);
            break;
        }
      }
      // The flag sits on the launchers object, which outlives this host, so it can still be read
      // after the grid has closed.
      void SetHideAfterPreviews() override { launchers_.HideAfterPreviews = true; }
      // Returns a reference into the store, not a copy, so the caller sees the lines as they are
      // at that moment.
      const ConfigLineArray& ConfigLines() const override { return window_.Context().store->ConfigLines; }
      frmMain& window_;
      MainWindowOpening& opening_;
      DialogLaunchers& launchers_;
      MainWindowSideList& list_;
    } host(*w, *o, *l, *s);
    ShowThumbnailGrid(*w, host);
  });

  // ---- Settings windows: shortcuts, mouse, image improvement, about ----
  scope.Bind("KeyboardSettingsDialog", [w] { ShowShortcutDialog(*w, *w->Context().store); });
  // The mouse dialog also receives the shared action tables, fetched when it opens.
  scope.Bind("MouseSettingsDialog", [w] { ShowMouseDialog(*w, *w->Context().store, GetMouseActionTables()); });
  scope.Bind("AboutDialog", [w] { ShowAboutDialog(*w); });
  scope.Bind("RelatedToolsDialog", [w] { ShowRelatedToolsDialog(*w); });
  // The improvement settings apply live: the improvement item, the page
  // cache and the run's palette of this window.
  scope.Bind("FilterDialog", [w, o] {
    struct Host final : FilterDialogHost {
      Host(frmMain& window, MainWindowOpening& opening) : window_(window), opening_(opening) {}
      bool ImprovementOn() const override { return window_.ItemChecked("mnuNormColor"); }
      // Goes through the menu item so that its mark turns together with the setting. Calling the
      // handler directly would leave the mark as it was, and ImprovementOn above reads that mark.
      void ToggleImprovement() override { window_.Table().Click("mnuNormColor"); }
      int DocumentKind() const override { return folivant::DocumentKind; }
      std::string ContainerPath() const override { return opening_.Pages().Tag(); }
      int PaletteMode() const override { return opening_.PaletteMode(); }
      void SetPaletteMode(int mode) override { opening_.SetPaletteMode(mode); }
      void ReloadCurrentPage() override {
        // Prepared pages and cached pictures are dropped before the page is shown again; otherwise
        // the redraw could reuse pictures made with the former settings.
        opening_.Viewer().ForgetPreparedPages();
        // The loop variable is a reference, so the cache's own slots are emptied and not copies of
        // them.
        for (PictureCache& slot : opening_.Viewer().Cache()) slot.Reset();
        // The page number does not change, so the redraw has to be forced. The scroll position is
        // kept, which lets the user compare the same part of the page before and after a change.
        opening_.Viewer().GoToPage(folivant::CurrentPage, 0, false, false, /*forceRedraw=*/true, false,
                                   /*keepScroll=*/true, /*skipPreload=*/true, false);
      }
      frmMain& window_;
      MainWindowOpening& opening_;
    } host(*w, *o);
    ShowFilterDialog(*w, *w->Context().store, host);
  });
}

}  // namespace folivant
