#include "testing/expected_messages.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/shift_jis.h"

namespace {

// Every message the tests expect, spelled out once as a person reads it
// (an argument in it given in code page 932, as the Windows program shows
// it): the tests take the texts from the table, so a text of the table
// changed by mistake, or one put together wrongly here, shows here.
TEST(ExpectedMessagesTest, ReadAsAPersonReadsThem) {
  const std::pair<std::string, std::string> messages[] = {
      {kSuccess, "成功しました。\r\n"},
      {kCannotCreate, "Tavik.csv ファイルを作成できません。"},
      {kCannotWrite, "Tavik.csv ファイルに書き込めません。"},
      {kWorkbookCannotCreate, "Tavik.xlsx ファイルを作成できません。"},
      {kWorkbookCannotWrite, "Tavik.xlsx ファイルに書き込めません。"},
      {cannotOpen(kMeans), "TavikWay.PDB を開けません。"},
      {unreadable(kPayment), "TavikPay.PDB を読み込めません。"},
      {tooManyRecords(kCategory), "TavikCat.PDB のレコードが多すぎます。"},
      {textTooLong(kTrip), "TavikDB.PDB に長すぎる文字列があります。"},
  };
  for (const auto& [built, readable] : messages) EXPECT_EQ(built, sjis(readable)) << readable;
  const std::string several =
      ": データベースのあるサブフォルダーが複数あります。使うフォルダーを -i: で指定するか、"
      "プログラムにドロップしてください。 (more than one subfolder holds databases: give the "
      "one to use with -i:, or drop it on the program.)";
  EXPECT_EQ(severalSubfolders("a", "b", false), sjis("\"a\"、\"b\"" + several));
  EXPECT_EQ(severalSubfolders("a", "b", true), sjis("\"a\"、\"b\" など" + several));
}

// A refusal of the command line: the argument in double quotes, the
// problem, then where the usage is.
TEST(ExpectedMessagesTest, RefusalsReadAsAPersonReadsThem) {
  const std::string argument = sjis("-O:四月.csv");
  const std::pair<std::string, std::string> problems[] = {
      {unknownOptionRefusal(argument, "-o:"),
       "使えない引数です。-o: のことですか? (unknown argument: did you mean -o:?)"},
      {fullWidthRefusal(argument, "-o:"),
       "全角の文字が入っています。半角で -o: と入力してください。 (full-width characters: type "
       "-o: in half-width ones.)"},
      {refusal(argument, kUnknownFormat),
       "形式は sjis か utf8 です。 (the formats are sjis and utf8.)"},
      {refusal(argument, kUnknownFormatWithWorkbook),
       "形式は xlsx、sjis、utf8 のどれかです。 (the formats are xlsx, sjis and utf8.)"},
      {refusal(argument, kPathApart),
       "パスはコロンのすぐ後に、空白を入れずに続けてください。 (write the path right after the "
       "colon, with no blank.)"},
      {refusal(argument, kPathAndInputFolder),
       "-i: とフォルダーの両方が指定されています。どちらか一方にしてください。 (both -i: and a "
       "folder are given: keep one.)"},
      {refusal(argument, kPathNotFound),
       "このフォルダーやファイルは見つかりません。 (no such folder or file.)"},
      {refusal(argument, kNotADatabase),
       "TavikDB.PDB などのデータベースではありません。 (not one of the four databases, such as "
       "TavikDB.PDB.)"},
      {refusal(argument, kPathsInOtherFolders),
       "ほかのファイルとは別のフォルダーにあります。1 つのフォルダーのものだけを指定してください。"
       " (in another folder than the other files: give the files of one folder.)"},
  };
  for (const auto& [built, problem] : problems) {
    EXPECT_EQ(built, sjis("\"-O:四月.csv\": " + problem +
                          " 使い方は tavik2csv --help で表示されます。 (tavik2csv --help shows "
                          "the usage.)"))
        << problem;
  }
}

}  // namespace
