#include "testing/header_lines.h"

#include "testing/shift_jis.h"

namespace {

constexpr char kColumnTitles[] =
    "分類,手段,日付,出発地,到着地,費用,支払方法,所要時間,備考,往復,清算済";

}  // namespace

// Made once: the fuzz target checks thousands of runs a second.
const std::string& sjisHeaderLine() {
  static const std::string line = sjis(kColumnTitles) + "\r\n";
  return line;
}

const std::string& utf8HeaderLine() {
  static const std::string line = std::string("\xEF\xBB\xBF") + kColumnTitles + "\r\n";
  return line;
}
