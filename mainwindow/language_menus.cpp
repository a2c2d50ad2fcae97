// The nine language items: a click switches the whole interface to the
// language and stores its index in configuration line 1.
#include <QAction>
#include <array>
#include <string>

#include "app/config_lines.h"
#include "mainwindow/frm_main.h"
#include "text/language.h"

namespace folivant {
namespace {

// Item of each language index: 0 English, 1 Spanish, 2 Brazilian
// Portuguese, 3 Italian, 4 French, 5 German, 6 Czech, 7 Serbian, 8 Dutch.
constexpr std::array<const char*, 9> kLanguageItems = {
    "mnuIngles", "mnuespañol", "mnuportugues", "mnuItaliano", "mnuFrances",
    "mnuAleman", "mnuCheco",   "mnuSerbio",    "mnuHolandes",
};

}  // namespace

QAction* frmMain::LanguageItem(int language) const {
  if (language < 0 || language >= static_cast<int>(kLanguageItems.size())) return nullptr;
  return Item(kLanguageItems[static_cast<std::size_t>(language)]);
}

void frmMain::CheckLanguageItemAlone(int language) {
  QAction* chosen = LanguageItem(language);
  if (!chosen) chosen = LanguageItem(0);
  applying_language_check_ = true;
  for (int i = 0; i < static_cast<int>(kLanguageItems.size()); ++i) {
    QAction* item = LanguageItem(i);
    item->setChecked(item == chosen);
  }
  applying_language_check_ = false;
}

void frmMain::LanguageItem_Click(int language) {
  QAction* item = LanguageItem(language);
  if (!item) return;
  // Reached from the menu, the item already carries the mark that the click
  // gave it; called directly, a checked item means there is nothing to do.
  if (item->isChecked() && !switching_language_from_menu_) return;
  CheckLanguageItemAlone(language);
  // Re-texts every loaded window, this one included.
  context_.catalogue->SetLanguageSelected(language);
  context_.store->ChangeLine(CfgLanguage, std::to_string(language));
}

void frmMain::MenuLanguage_Click(int language) {
  if (context_.catalogue->GetLanguageSelected() == language) return;
  // The menu has put the mark on the chosen item already.
  switching_language_from_menu_ = true;
  LanguageItem_Click(language);
  switching_language_from_menu_ = false;
}

void frmMain::mnuCheco_Click() { LanguageItem_Click(6); }
void frmMain::mnuAleman_Click() { LanguageItem_Click(5); }
void frmMain::mnuIngles_Click() { LanguageItem_Click(0); }
void frmMain::mnuespañol_Click() { LanguageItem_Click(1); }
void frmMain::mnuFrances_Click() { LanguageItem_Click(4); }
void frmMain::mnuItaliano_Click() { LanguageItem_Click(3); }
void frmMain::mnuHolandes_Click() { LanguageItem_Click(8); }
void frmMain::mnuportugues_Click() { LanguageItem_Click(2); }
void frmMain::mnuSerbio_Click() { LanguageItem_Click(7); }

}  // namespace folivant
