#include "mainwindow/frm_ask_rating.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <vector>

#include "app/value_helpers.h"
#include "app/window_helpers.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/window_geometry.h"
#include "platform/form_controls.h"
#include "platform/message_box.h"
#include "platform/path_parts.h"
#include "platform/shown_text.h"
#include "settings/resources_window.h"
#include "text/language.h"
#include "text/loaded_windows.h"
#include "viewer/page_view.h"

namespace folivant {
using platform::GetFileNamePart;

namespace {

QString Text(const char* key) { return QString::fromStdString(LanguageCatalogue().GetString(key)); }

}  // namespace

frmAskRating::frmAskRating(AskRatingParts parts, QWidget* parent) : QDialog(parent), parts_(std::move(parts)) {
  setObjectName("frmAskRating");
  // A fixed frame with a title and no system buttons.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(PixelsFromTwips(6165, TwipsPerPixelX()), PixelsFromTwips(1920, TwipsPerPixelY()));

  lblPuntuacion = MakeControl<QLabel>(this, "lblPuntuacion");
  lblPuntuacion->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  PlaceControl(lblPuntuacion, 75, 105, 6015, 240);
  lblPuntuacioninfo = MakeControl<QLabel>(this, "lblPuntuacioninfo");
  lblPuntuacioninfo->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  PlaceControl(lblPuntuacioninfo, 75, 420, 6015, 255);
  cmbRating = MakeControl<QComboBox>(this, "cmbRating");
  PlaceControl(cmbRating, 1905, 780, 2355, 315);
  cmdAceptar = MakeControl<QPushButton>(this, "cmdAceptar");
  PlaceControl(cmdAceptar, 1732, 1200, 1140, 340);
  connect(cmdAceptar, &QPushButton::clicked, this, &frmAskRating::cmdAceptar_Click);
  cmdCancelar = MakeControl<QPushButton>(this, "cmdCancelar");
  PlaceControl(cmdCancelar, 3292, 1200, 1140, 340);
  connect(cmdCancelar, &QPushButton::clicked, this, &frmAskRating::cmdCancelar_Click);
  chkAskRating = MakeControl<QCheckBox>(this, "chkAskRating");
  PlaceControl(chkAskRating, 75, 1560, 6015, 345);

  RegisterLoadedWindow(this);
  Form_Load();
  // Connected after the load sets the box, so only the reader's clicks write.
  connect(chkAskRating, &QCheckBox::clicked, this, &frmAskRating::chkAskRating_Click);
}

void frmAskRating::Uploadlanguage() {
  setWindowTitle(Text("FRM1_MENU_ASKRATING_TITLE"));
  lblPuntuacion->setText(Text("FRM1_MENU_ASKRATING_INFO1") + " " +
                         platform::ShownText(ShortenText(GetFileNamePart(parts_.container_path), 54)));
  lblPuntuacioninfo->setText(Text("FRM1_MENU_ASKRATING_INFO2"));
  cmbRating->clear();
  for (int rating = 0; rating <= kHighestRating; ++rating) {
    cmbRating->addItem(Text(RatingNameKey(rating).c_str()) + " ( " + QString::fromStdString(RatingGlyph(rating, true)) +
                       " )");
  }
  cmdAceptar->setText(Text("OK"));
  cmdCancelar->setText(Text("CANCEL"));
  chkAskRating->setText(Text("FRMSEARCH_ASKRATING"));
  if (frmResources* resources = LoadedResources()) {
    resources->SetCommonFontForm(*this);
    for (QWidget* control : findChildren<QWidget*>()) resources->SetCommonFont(*control);
  }
}

void frmAskRating::Form_Load() {
  Uploadlanguage();
  rating_at_open_ = 0;
  if (parts_.ratings) {
    parts_.ratings->LoadRatings(parts_.data_folder);
    const std::optional<std::string> key =
        parts_.fingerprint ? parts_.fingerprint(parts_.container_path) : std::nullopt;
    const std::optional<double> number = key ? ParseDouble(*key) : std::nullopt;
    if (number) rating_at_open_ = parts_.ratings->GetRating(*number);
  }
  // A hand-edited rating outside the eight has no item: "Finished" then.
  const bool has_item = rating_at_open_ >= kRatingFinished && rating_at_open_ <= kHighestRating;
  cmbRating->setCurrentIndex(has_item ? rating_at_open_ : kRatingFinished);
  chkAskRating->setChecked(parts_.store && parts_.store->ConfigLines[CfgAskRating] == "1");
  if (auto* owner = qobject_cast<frmMain*>(parentWidget())) {
    const QAction* on_top = owner->Item("mnuSiempreEncima");
    if (on_top != nullptr && on_top->isChecked()) GetDesktopWindows().SetStaysOnTop(this, true);
  }
  cmbRating->setFocus(Qt::OtherFocusReason);
}

void frmAskRating::chkAskRating_Click() {
  if (parts_.store) parts_.store->ChangeLine(CfgAskRating, chkAskRating->isChecked() ? "1" : "0");
}

void frmAskRating::cmdAceptar_Click() {
  if (parts_.ratings && cmbRating->currentIndex() >= 0) {
    parts_.ratings->SetFileRating(parts_.data_folder, static_cast<std::int16_t>(cmbRating->currentIndex()),
                                  parts_.container_path, /*show_error=*/true, parts_.fingerprint);
  }
  closing_ = true;
  accept();
}

void frmAskRating::cmdCancelar_Click() {
  if (rating_at_open_ < kRatingFinished) MarkAskedContainerFinished(parts_);
  closing_ = true;
  QDialog::reject();
}

void frmAskRating::reject() {
  if (!closing_) cmdCancelar_Click();
}

void frmAskRating::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      event->accept();
      cmdAceptar_Click();
      return;
    case Qt::Key_Escape:
      event->accept();
      cmdCancelar_Click();
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

void MarkAskedContainerFinished(const AskRatingParts& parts) {
  if (!parts.ratings) return;
  parts.ratings->SetFileRating(parts.data_folder, kRatingFinished, parts.container_path, /*show_error=*/true,
                               parts.fingerprint, [](std::int16_t stored) { return stored < kRatingFinished; });
}

void ShowAskRating(frmMain& owner, AskRatingParts parts) {
  if (platform::AskingNothing()) {
    MarkAskedContainerFinished(parts);
    return;
  }
  QPointer<frmMain> window(&owner);
  owner.SetDropping(false);
  if (owner.ImageVisible != nullptr) owner.ImageVisible->setCursor(Qt::ArrowCursor);
  if (frmResources* resources = owner.Context().resources) resources->TimerCursorNull().stop();
  QCoreApplication::processEvents();
  if (!window) return;
  {
    frmAskRating dialog(std::move(parts), window);
    dialog.exec();
  }
  // The dialog let events run: the window may be gone.
  if (!window) return;
  window->activateWindow();
  window->SetDropping(true);
}

}  // namespace folivant
