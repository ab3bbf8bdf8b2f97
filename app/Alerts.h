// Alerts: every message box the program shows goes through here. The text is wrapped
// to at most kAlertWidth pixels in the message font (at spaces, else after a '/', else
// anywhere), so a long path cannot make a box wider than the screen.
#pragma once

#include <functional>
#include <string>

constexpr int kAlertWidth = 600;

// Breaks every line of `text` so that `width` of each is at most `maxWidth` (a single
// character wider than that stays alone on its line). Never splits a UTF-8 character.
std::string WrapText(const std::string& text, int maxWidth, const std::function<int(const std::string&)>& width);
// WrapText with the width the message box measures.
std::string WrapForAlert(const std::string& text);

void ShowAlert(const std::string& text);    // the warning box (fl_alert)
void ShowMessage(const std::string& text);  // the information box (fl_message)
