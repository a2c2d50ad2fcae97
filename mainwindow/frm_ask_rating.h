#pragma once
// frmAskRating: the end-of-reading dialog. When the reader reaches the last
// page of a comic container and asking is on (configuration line 98), it
// offers the eight ratings with "Finished" or the stored mark preselected.
// OK stores the chosen rating; Cancel still marks the container "Finished"
// when it had no higher rating. Its check box switches asking on or off at
// once. Enter is OK and Escape is Cancel; the window has no close box.
#include <QDialog>
#include <cstdint>
#include <string>

#include "app/config_lines.h"
#include "app/ratings_store.h"

class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QPushButton;

namespace folivant {

class frmMain;

struct AskRatingParts {
  // The container being finished (the page list's tag).
  std::string container_path;
  // The configuration file's folder, where the ratings store lives.
  std::string data_folder;
  RatingsStore* ratings = nullptr;
  FingerprintFunction fingerprint;
  // Line 98 is written here.
  ConfigStore* store = nullptr;
};

class frmAskRating : public QDialog {
  Q_OBJECT

 public:
  // Loads the window (Form_Load): texts, the stored rating, the preselected
  // item and the check box.
  frmAskRating(AskRatingParts parts, QWidget* parent = nullptr);

  // The texts in the active language and the common fonts.
  void Uploadlanguage();
  // Line 98 follows the check box at once.
  void chkAskRating_Click();
  // Stores the chosen rating (a failure is reported) and closes.
  void cmdAceptar_Click();
  // Stores "Finished" when the container had less, and closes.
  void cmdCancelar_Click();

  // Escape and every close other than OK count as Cancel.
  void reject() override;

  // The rating stored for the container when the window loaded.
  std::int16_t RatingAtOpen() const { return rating_at_open_; }

  QLabel* lblPuntuacion = nullptr;
  QLabel* lblPuntuacioninfo = nullptr;
  QComboBox* cmbRating = nullptr;
  QPushButton* cmdAceptar = nullptr;
  QPushButton* cmdCancelar = nullptr;
  QCheckBox* chkAskRating = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Form_Load();

  AskRatingParts parts_;
  std::int16_t rating_at_open_ = 0;
  bool closing_ = false;
};

// Shows frmAskRating modally over the main window, with the main window's
// steps around a modal dialog: dropping off on the window, its page views
// and its side page list, the arrow pointer on the page with the
// pointer-hiding timer stopped, pending events run first; afterwards the
// focus back to the main window and dropping on again. While the program
// asks nothing (platform::AskingNothing: it is ending on a signal) no window
// shows, and the container is marked as Cancel marks it.
void ShowAskRating(frmMain& owner, AskRatingParts parts);

// Cancel's mark: "Finished" for a container stored below it (another viewer
// may have rated it meanwhile: the check and the write are one locked step
// on the stored rating). A failed write is reported.
void MarkAskedContainerFinished(const AskRatingParts& parts);

}  // namespace folivant
