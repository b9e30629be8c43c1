/*
 * Builds the text of the desync box by plain string work, with no state kept between calls.
 * PlaceInGame words the screen and the time spent on it; DesyncMessage puts such a place into its
 * first sentence and breaks the report's differences into lines.
 */
#include "shell/desync_message.h"

namespace bellfire {

std::string PlaceInGame(ScreenId screen, bool ending, std::int64_t nanosIntoScreen) {
  std::string place;
  if (screen == ScreenId::Form1) {
    place = "the title";
  } else if (screen == ScreenId::Form8 && ending) {
    // Tested before the stage range, which takes in Form8 as well.
    place = "the ending";
  } else if (screen >= ScreenId::Form2 && screen <= ScreenId::Form8) {
    place = "stage " + std::to_string(static_cast<int>(screen) - static_cast<int>(ScreenId::Form2) + 1);
  } else {
    place = "the start";
  }
  // A negative time counts as 0; 125 seconds reads "2:05".
  const std::int64_t seconds = nanosIntoScreen > 0 ? nanosIntoScreen / 1'000'000'000 : 0;
  const std::string secs = std::to_string(seconds % 60);
  return place + ", " + std::to_string(seconds / 60) + ":" + (secs.size() < 2 ? "0" : "") + secs +
         " into it";
}

std::string DesyncMessage(const std::string& report, const std::string& place) {
  std::string where = report;
  std::string what;
  const std::string lead = "desync at ";
  if (where.rfind(lead, 0) == 0) where.erase(0, lead.size());
  // Without a ": " `what` stays empty, and the message is its first sentence alone.
  if (const std::size_t colon = where.find(": "); colon != std::string::npos) {
    what = where.substr(colon + 2);
    where.resize(colon);
  }
  std::string message = "The game went differently from the recording in " + place + ".";
  // The first ": " ends a line, and every "; ".
  std::string lines;
  // "Score: 5; Lives: 2" becomes the lines "Score:", "5" and "Lives: 2".
  bool colonSeen = false;
  for (std::size_t i = 0; i < what.size(); i++) {
    if (!colonSeen && what.compare(i, 2, ": ") == 0) {
      colonSeen = true;
      lines += ":\n";
      i++;
    } else if (what.compare(i, 2, "; ") == 0) {
      lines += '\n';
      i++;
    } else {
      lines += what[i];
    }
  }
  if (!lines.empty()) {
    if (lines[0] >= 'a' && lines[0] <= 'z') lines[0] = static_cast<char>(lines[0] - 'a' + 'A');
    message += "\n\n";
    message += lines;
  }
  return message;
}

}  // namespace bellfire
