#pragma once
// frmDeleteBookmark and frmDeleteFavorite: the twin windows that clear
// bookmark or favourite-folder slots. Each lists the used slots of its menu
// as check boxes, one below the other, and growing with them; OK, enabled
// once a box is ticked, empties the ticked slots.
#include <QDialog>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class QCheckBox;
class QGroupBox;
class QPushButton;

namespace folivant {

enum class SlotKind { Bookmarks, Favourites };

struct DeleteSlotsParts {
  SlotKind kind = SlotKind::Bookmarks;
  // The menu items of the nine slots in order (menuGetBookmark of the main
  // window, mnuGetFavorites of the library): caption, and whether shown
  // (a used slot).
  std::vector<std::pair<std::string, bool>> items;
  // Empties the given slots (1 to 9) and writes the configuration at once.
  std::function<void(const std::vector<int>& chosen)> clear;
  bool always_on_top = false;
};

class frmDeleteSlots : public QDialog {
  Q_OBJECT

 public:
  // Loads the window (Form_Load): one check box per used slot.
  explicit frmDeleteSlots(DeleteSlotsParts parts, QWidget* parent = nullptr);

  Q_INVOKABLE void Uploadlanguage();
  void Check1_Click();
  void cmdAceptar_Click();
  void cmdCancelar_Click();

  // The boxes in use, top to bottom; each one's Tag (property "Tag") is
  // its slot number as text.
  std::vector<QCheckBox*> Check1;
  QGroupBox* Frame1 = nullptr;
  QPushButton* cmdAceptar = nullptr;
  QPushButton* cmdCancelar = nullptr;

  // Design geometry after the load, in twips.
  int FormHeightTwips() const { return form_height_; }
  int BoxTopTwips(std::size_t k) const { return box_tops_.at(k); }
  int ButtonTopTwips() const { return button_top_; }

 private:
  DeleteSlotsParts parts_;
  int form_height_ = 0;
  int button_top_ = 0;
  std::vector<int> box_tops_;
};

// Shows the window modally over `owner`.
void ShowDeleteSlots(DeleteSlotsParts parts, QWidget* owner);

}  // namespace folivant
