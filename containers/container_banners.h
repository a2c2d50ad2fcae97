#pragma once
// The banners the container tool writes into the members it adds, and that
// the readers of those members look for. Writer and reader take the text
// from here so that they always agree.
//
// Each banner starts with CR LF, a rule of 59 "-", CR LF, and ends with a
// line holding a web address followed by CR LF.
#include <string>

namespace folivant {

// Ends the comment of a description member ("FileInfo.txt").
std::string DescriptionBanner();
// The description banner of earlier versions: the same text with
// OlderProductWebAddress() on its last line.
std::string OlderDescriptionBanner();
// Heads a slide-show member ("ConfigPresentation.txt"); the times follow it.
std::string PresentationBanner();

}  // namespace folivant
