#pragma once
// frmFileInfo: the second window of the creation chain. It takes the
// description of the new container (comment, author, date, type), the
// no-banner option (configuration line 24) and the slide-show option, which
// opens the slide-show time editor before the window may close. Cancel
// leaves every value as it was and sets ContainerInfoCancelled.
#include <QDialog>
#include <array>
#include <functional>

#include "app/config_lines.h"
#include "app/config_validation.h"
#include "authoring/new_container_choices.h"
#include "settings/slideshow_edit_state.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace folivant {

// Runs the slide-show time editor modally over the given window; true when
// it was left with OK.
using SlideshowTimesEditor = std::function<bool(QWidget& owner)>;

struct FileInfoDialogParts {
  NewContainerChoices* choices = nullptr;
  ConfigStore* store = nullptr;
  // NewContainerWithSlideshow and EditedLoopPages.
  ConfigGlobals* globals = nullptr;
  // The editor's times and loop flag, and EditingSlideshow.
  SlideshowEditGlobals* edit = nullptr;
  SlideshowTimesEditor editor;
};

class frmFileInfo : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kMaxCommentCharacters = 10000;
  static constexpr int kMaxFieldCharacters = 35;

  explicit frmFileInfo(FileInfoDialogParts parts, QWidget* owner = nullptr);

  Q_INVOKABLE void Uploadlanguage();

  void Check1_Click();
  void cmdAceptar_Click();
  void cmdCancelar_Click();

  QCheckBox* Check1 = nullptr;
  // Text1(0): the comment; Text1(1) to (3): author, date, type.
  QPlainTextEdit* Text1Comment = nullptr;
  std::array<QLineEdit*, 3> Text1Fields{};
  QLabel* lblcomment = nullptr;
  QLabel* lblAuthor = nullptr;
  QLabel* lblDate = nullptr;
  QLabel* lblType = nullptr;
  QCheckBox* chkBanner = nullptr;
  QCheckBox* chkPresentation = nullptr;
  QPushButton* cmdAceptar = nullptr;
  QPushButton* cmdCancelar = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override;

 private:
  bool Form_KeyPress(int key);
  bool IsText1(const QObject* object) const;

  FileInfoDialogParts parts_;
};

}  // namespace folivant
