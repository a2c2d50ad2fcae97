#pragma once
// frmFileInfoOutput: the read-only window that shows the description of a
// container just opened: author, date and type (or "-"), and the comment.
// The opening code fills it and shows it modally over the main window; OK,
// Esc and the close box close it.
#include <QDialog>
#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace folivant {

class frmFileInfoOutput : public QDialog {
  Q_OBJECT

 public:
  // The most characters Text1 holds.
  static constexpr std::size_t kMaxCommentCharacters = 10000;

  explicit frmFileInfoOutput(QWidget* parent = nullptr);

  // Caption, the three values and the comment (cut to
  // kMaxCommentCharacters characters).
  void Fill(const std::string& caption, const std::string& author, const std::string& date,
            const std::string& type, const std::string& comment);

  // The captions of the labels and the button in the active language, and
  // the common fonts (the values keep their fixed-pitch fonts).
  Q_INVOKABLE void Uploadlanguage();

  QLabel* lblAuthor = nullptr;
  QLabel* lblDate = nullptr;
  QLabel* lblType = nullptr;
  QLabel* lblAuthorInput = nullptr;
  QLabel* lblDateInput = nullptr;
  QLabel* lblTypeInput = nullptr;
  QPlainTextEdit* Text1 = nullptr;
  QPushButton* cmdAceptar = nullptr;
};

}  // namespace folivant
