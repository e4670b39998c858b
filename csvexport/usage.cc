#include "csvexport/usage.h"

#include "platform/console.h"
#include "tavik2csv_version.h"

namespace {

// The usage, each double-byte character as its two escaped bytes:
//
//   tavik2csv: Palm の出張経費データベースを CSV ファイルに変換します。
//   (Converts the travel-expense databases of a Palm handheld into a CSV file.)
//
//   使い方 (usage):
//     tavik2csv [フォルダー] [-i:フォルダー] [-o:ファイル] [-f:形式]
//
//     フォルダー       4 つのデータベースがあるフォルダー。プログラムにドロップしても同じです。
//                      CSV ファイルはそのフォルダーに Tavik.csv として書かれます。
//                      (the folder with the four databases, as when dropped on the program;
//                      the CSV file goes into it as Tavik.csv)
//     -i:フォルダー    データベースを読むフォルダー。既定は今のフォルダー。
//                      (the folder to read the databases from; default: the current one)
//     -o:ファイル      書き込む CSV ファイル。既定は Tavik.csv。-o:- は標準出力。
//                      (the CSV file to write; default Tavik.csv; -o:- for standard output)
//     -f:sjis          Excel 用の Shift_JIS (既定) (Shift_JIS for Excel, the default)
//     -f:utf8          どの表計算ソフトでも開ける UTF-8 (UTF-8 for any spreadsheet)
//     --help, -h, -?   この説明 (this help)
//     --version        バージョン (the version)
//
//   コロンの後には空白を入れずにパスを続けます。空白を含むパスは "-o:C:\出張 経費\4月.csv"
//   のように全体を " で囲みます。
//   (Write the path right after the colon; quote a path with blanks as a whole.)
//
//   例 (example):
//     tavik2csv -i:Backup -o:経費.csv -f:utf8
//
//   詳しくは README.ja.md と README.md をご覧ください。 (See README.md for more.)
constexpr char kUsage[] =
    "tavik2csv: Palm \x82\xCC\x8F\x6F\x92\xA3\x8C\x6F\x94\xEF\x83\x66\x81\x5B\x83\x5E\x83\x78"
    "\x81\x5B\x83\x58\x82\xF0 CSV \x83\x74\x83\x40\x83\x43\x83\x8B\x82\xC9\x95\xCF\x8A\xB7"
    "\x82\xB5\x82\xDC\x82\xB7\x81\x42\n"
    "(Converts the travel-expense databases of a Palm handheld into a CSV file.)\n"
    "\n"
    "\x8E\x67\x82\xA2\x95\xFB (usage):\n"
    "  tavik2csv [\x83\x74\x83\x48\x83\x8B\x83\x5F\x81\x5B] [-i:\x83\x74\x83\x48\x83\x8B"
    "\x83\x5F\x81\x5B] [-o:\x83\x74\x83\x40\x83\x43\x83\x8B] [-f:\x8C\x60\x8E\xAE]\n"
    "\n"
    "  \x83\x74\x83\x48\x83\x8B\x83\x5F\x81\x5B       4 \x82\xC2\x82\xCC\x83\x66\x81\x5B"
    "\x83\x5E\x83\x78\x81\x5B\x83\x58\x82\xAA\x82\xA0\x82\xE9\x83\x74\x83\x48\x83\x8B\x83\x5F"
    "\x81\x5B\x81\x42\x83\x76\x83\x8D\x83\x4F\x83\x89\x83\x80\x82\xC9\x83\x68\x83\x8D\x83\x62"
    "\x83\x76\x82\xB5\x82\xC4\x82\xE0\x93\xAF\x82\xB6\x82\xC5\x82\xB7\x81\x42\n"
    "                   CSV \x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCD\x82\xBB\x82\xCC\x83\x74"
    "\x83\x48\x83\x8B\x83\x5F\x81\x5B\x82\xC9 Tavik.csv \x82\xC6\x82\xB5\x82\xC4\x8F\x91"
    "\x82\xA9\x82\xEA\x82\xDC\x82\xB7\x81\x42\n"
    "                   (the folder with the four databases, as when dropped on the program;\n"
    "                   the CSV file goes into it as Tavik.csv)\n"
    "  -i:\x83\x74\x83\x48\x83\x8B\x83\x5F\x81\x5B    \x83\x66\x81\x5B\x83\x5E\x83\x78\x81\x5B"
    "\x83\x58\x82\xF0\x93\xC7\x82\xDE\x83\x74\x83\x48\x83\x8B\x83\x5F\x81\x5B\x81\x42\x8A\xF9"
    "\x92\xE8\x82\xCD\x8D\xA1\x82\xCC\x83\x74\x83\x48\x83\x8B\x83\x5F\x81\x5B\x81\x42\n"
    "                   (the folder to read the databases from; default: the current one)\n"
    "  -o:\x83\x74\x83\x40\x83\x43\x83\x8B      \x8F\x91\x82\xAB\x8D\x9E\x82\xDE CSV \x83\x74"
    "\x83\x40\x83\x43\x83\x8B\x81\x42\x8A\xF9\x92\xE8\x82\xCD Tavik.csv\x81\x42-o:- \x82\xCD"
    "\x95\x57\x8F\x80\x8F\x6F\x97\xCD\x81\x42\n"
    "                   (the CSV file to write; default Tavik.csv; -o:- for standard output)\n"
    "  -f:sjis          Excel \x97\x70\x82\xCC Shift_JIS (\x8A\xF9\x92\xE8) (Shift_JIS for Exce"
    "l, the default)\n"
    "  -f:utf8          \x82\xC7\x82\xCC\x95\x5C\x8C\x76\x8E\x5A\x83\x5C\x83\x74\x83\x67"
    "\x82\xC5\x82\xE0\x8A\x4A\x82\xAF\x82\xE9 UTF-8 (UTF-8 for any spreadsheet)\n"
    "  --help, -h, -?   \x82\xB1\x82\xCC\x90\xE0\x96\xBE (this help)\n"
    "  --version        \x83\x6F\x81\x5B\x83\x57\x83\x87\x83\x93 (the version)\n"
    "\n"
    "\x83\x52\x83\x8D\x83\x93\x82\xCC\x8C\xE3\x82\xC9\x82\xCD\x8B\xF3\x94\x92\x82\xF0\x93\xFC"
    "\x82\xEA\x82\xB8\x82\xC9\x83\x70\x83\x58\x82\xF0\x91\xB1\x82\xAF\x82\xDC\x82\xB7\x81\x42"
    "\x8B\xF3\x94\x92\x82\xF0\x8A\xDC\x82\xDE\x83\x70\x83\x58\x82\xCD \"-o:C:\\\x8F\x6F\x92\xA3"
    " \x8C\x6F\x94\xEF\\4\x8C\x8E.csv\"\n"
    "\x82\xCC\x82\xE6\x82\xA4\x82\xC9\x91\x53\x91\xCC\x82\xF0 \" \x82\xC5\x88\xCD\x82\xDD"
    "\x82\xDC\x82\xB7\x81\x42\n"
    "(Write the path right after the colon; quote a path with blanks as a whole.)\n"
    "\n"
    "\x97\xE1 (example):\n"
    "  tavik2csv -i:Backup -o:\x8C\x6F\x94\xEF.csv -f:utf8\n"
    "\n"
    "\x8F\xDA\x82\xB5\x82\xAD\x82\xCD README.ja.md \x82\xC6 README.md \x82\xF0\x82\xB2\x97\x97"
    "\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81\x42 (See README.md for more.)\n";
static_assert(sizeof kUsage - 1 <= kConsoleMessageCapacity, "the usage must be shown whole");

// Lines end as this system's text files do: CR LF on Windows.
constexpr const char* kLineEnd = kNativeWindows ? "\r\n" : "\n";
constexpr std::size_t kLineEndLength = kNativeWindows ? 2 : 1;

}  // namespace

void printUsage(std::FILE* console) {
  static char text[2 * sizeof kUsage];
  std::size_t length = 0;
  for (const char byte : kUsage) {
    if (byte == '\0') break;
    if (byte != '\n') {
      text[length++] = byte;
      continue;
    }
    for (std::size_t i = 0; i < kLineEndLength; ++i) text[length++] = kLineEnd[i];
  }
  writeConsoleMessage(console, text, length);
}

void printVersion(std::FILE* console) {
  const MessagePiece pieces[] = {{"tavik2csv ", 10, nullptr},
                                 {kTavik2csvVersion, sizeof kTavik2csvVersion - 1, nullptr},
                                 {kLineEnd, kLineEndLength, nullptr}};
  writeConsoleMessage(console, pieces, 3);
}
