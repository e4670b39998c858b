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
  const std::string seeUsage =
      " 使い方は tavik2csv --help で表示されます。 (tavik2csv --help shows the usage.)";
  const std::pair<std::string, std::string> cases[] = {
      {kSuccess, "成功しました。\r\n"},
      {kCannotCreate, "Tavik.csv ファイルを作成できません。"},
      {kCannotWrite, "Tavik.csv ファイルに書き込めません。"},
      {kWorkbookCannotCreate, "Tavik.xlsx ファイルを作成できません。"},
      {kWorkbookCannotWrite, "Tavik.xlsx ファイルに書き込めません。"},
      {cannotOpen(kMeans), "TavikWay.PDB を開けません。"},
      {unreadable(kPayment), "TavikPay.PDB を読み込めません。"},
      {tooManyRecords(kCategory), "TavikCat.PDB のレコードが多すぎます。"},
      {textTooLong(kTrip), "TavikDB.PDB に長すぎる文字列があります。"},
      {unknownOptionRefusal(sjis("-O:四月.csv"), "-o:"),
       "\"-O:四月.csv\": 使えない引数です。-o: のことですか? (unknown argument: did you mean "
       "-o:?)" +
           seeUsage},
      {fullWidthRefusal(sjis("－ｏ：四月.csv"), "-o:"),
       "\"－ｏ：四月.csv\": 全角の文字が入っています。半角で -o: と入力してください。 "
       "(full-width characters: type -o: in half-width ones.)" +
           seeUsage},
      {refusal("-f:xyz", kUnknownFormat),
       "\"-f:xyz\": 形式は sjis か utf8 です。 (the formats are sjis and utf8.)" + seeUsage},
      {refusal("-f:xyz", kUnknownFormatWithWorkbook),
       "\"-f:xyz\": 形式は xlsx、sjis、utf8 のどれかです。 (the formats are xlsx, sjis and utf8.)" +
           seeUsage},
      {refusal("-i:", kPathApart),
       "\"-i:\": パスはコロンのすぐ後に、空白を入れずに続けてください。 (write the path right "
       "after the colon, with no blank.)" +
           seeUsage},
      {refusal("x", kPathAndInputFolder),
       "\"x\": -i: とフォルダーの両方が指定されています。どちらか一方にしてください。 (both -i: "
       "and a folder are given: keep one.)" +
           seeUsage},
      {refusal("x", kPathNotFound),
       "\"x\": このフォルダーやファイルは見つかりません。 (no such folder or file.)" + seeUsage},
      {refusal("x", kNotADatabase),
       "\"x\": TavikDB.PDB などのデータベースではありません。 (not one of the four databases, "
       "such as TavikDB.PDB.)" +
           seeUsage},
      {refusal("x", kPathsInOtherFolders),
       "\"x\": ほかのファイルとは別のフォルダーにあります。1 つのフォルダーのものだけを指定して"
       "ください。 (in another folder than the other files: give the files of one folder.)" +
           seeUsage},
      {severalSubfolders("a", "b", false),
       "\"a\"、\"b\": データベースのあるサブフォルダーが複数あります。使うフォルダーを -i: "
       "で指定するか、プログラムにドロップしてください。 (more than one subfolder holds "
       "databases: give the one to use with -i:, or drop it on the program.)"},
      {severalSubfolders("a", "b", true),
       "\"a\"、\"b\" など: データベースのあるサブフォルダーが複数あります。使うフォルダーを -i: "
       "で指定するか、プログラムにドロップしてください。 (more than one subfolder holds "
       "databases: give the one to use with -i:, or drop it on the program.)"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.first, sjis(c.second)) << c.second;
}

}  // namespace
