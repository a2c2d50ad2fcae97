#pragma once
// What the platform's dialogs need to know of the interface language, which
// the text catalogue chooses (text/language.h) and tells here on every
// switch: the locale their sizes and dates are written in, and the
// program's own words for the file system's reasons.
//
// The process's default locale (QLocale()) stays as the environment set
// it: number fields and collation elsewhere rely on it, and the numbers
// the reader types follow the environment's decimal separator whatever the
// interface language.
#include <QLocale>
#include <QString>
#include <functional>
#include <string>

namespace folivant::platform {

// The locale of the interface language; before the first choice, the
// process's default.
QLocale InterfaceLocale();
void SetInterfaceLocale(const QLocale& locale);

// The program's text for the file system's reason `error` (an errno
// value) in the interface language: the catalogue's where it has one,
// else Qt's translation of it where that has one; empty when neither does.
QString InterfaceReason(int error);
// The reason for `error` as the reader sees it in a box (UTF-8): the
// interface language's words (InterfaceReason), else the system's own
// (strerror), which names any value.
std::string ReasonText(int error);
// Set by the catalogue with its texts: the text for `error`, empty when it
// has none.
void SetReasonTexts(std::function<std::string(int error)> texts);

}  // namespace folivant::platform
