#include <fstream>

#include "ShellFixture.h"
#include "order/OrderFileDialog.h"

namespace fp::test {
namespace {

TEST(ProductionData, YearAndWeekChecks) {
  struct Case {
    const char* text;
    bool year, week;
  };
  const Case cases[] = {
      {"87", false, false}, {"88", true, false}, {"89", true, false}, {"99", true, false},
      {"00", false, true}, {"09", false, true},  {"53", false, true}, {"54", false, false},
      {"60", false, false}, {"11", false, true}, {"8", false, false}, {"", false, false},  {"8A", false, false},
      {" 9", false, false}, {"A0", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(YearAccepted(c.text), c.year) << "year \"" << c.text << '"';
    EXPECT_EQ(WeekAccepted(c.text), c.week) << "week \"" << c.text << '"';
  }
}

TEST_F(ShellTest, SetupAsksTheYearAndWeekAgainUntilTheyPass) {
  struct Case {
    std::string keys;  // year entries, week entries, path
    const char* year;
    const char* week;
  };
  const Case cases[] = {
      {"\r\r\r", "89", "11"},            // the start values
      {"87\r88\r\r\r", "88", "11"},      // 87 is asked again
      {"99\r53\r\r", "99", "53"},
      {"8 \r91\r\r\r", "91", "11"},      // one digit is not a year
      {"\r54\r60\r00\r\r", "89", "00"},  // 54 and 60 asked again, 00 taken
      {"\r09\r\r", "89", "09"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    plat::HeadlessMachine m;
    FieldPrg st{m.machine};
    m.keys.type(c.keys);
    SetupDialog(st);
    EXPECT_EQ(m.keys.left(), 0u);
    EXPECT_EQ(st.prod.ProdYear, c.year);
    EXPECT_EQ(st.prod.ProdWeek, c.week);
  }
}

TEST_F(ShellTest, EscapeKeepsTheYearWhichIsTestedAgain) {
  s.prod.ProdYear = "80";  // as if it came in wrong: Esc cannot get it past the test
  keys().press(plat::key::Esc).type("92\r\r\r");
  SetupDialog(s);
  EXPECT_EQ(s.prod.ProdYear, "92");
  EXPECT_EQ(keys().left(), 0u);
}

TEST_F(ShellTest, SetupScreenTexts) {
  keys().type("\r\r");  // year and week; the keys end in the path field
  EXPECT_THROW(SetupDialog(s), plat::KeyScriptExhausted);
  EXPECT_EQ(row(1).substr(0, 35), std::string(35, '-'));
  EXPECT_EQ(row(1).substr(35, 7), " SETUP ");
  EXPECT_EQ(row(1).size(), 79u);
  EXPECT_EQ(row(4), " Year and Week is stored in Personality Prom !");
  EXPECT_EQ(row(5), "Please enter the Year!   (e.g. '89')   89");
  EXPECT_EQ(row(6), "Please enter the Week!   (e.g. '11')   11");
  EXPECT_EQ(row(19), "Path to store data?");
  EXPECT_EQ(row(21), "Example: /home/service/RZN6000/WJDATA");
  EXPECT_EQ(row(23), "Note: If current directory (" + work.path() + ") is wanted press RETURN.");
}

TEST_F(ShellTest, DataPathIsTheCurrentDirectoryOnReturnOrAsTypedWithoutTrailingSlash) {
  struct Case {
    std::string typed;
    std::string path;
  };
  // A folder that does not exist is warned of, and kept: a key goes on.
  const Case cases[] = {
      {"", work.path()},
      {"/srv/Rzn6000/WjData\r ", "/srv/Rzn6000/WjData"},  // the case stays as typed
      {"/srv/Rzn6000/WjData/\r ", "/srv/Rzn6000/WjData"},
      {"orders\r ", "orders"},
      {"/\r ", ""},  // the root: names start with "/" (a key in case it cannot be written)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    plat::HeadlessMachine m;
    FieldPrg st{m.machine};
    st.DataPath = "/old/path";
    m.keys.type("\r\r").type(c.typed.empty() ? "\r" : c.typed);
    SetupDialog(st);
    EXPECT_EQ(st.DataPath.str(), c.path);
    EXPECT_TRUE(st.in.UpperInput);  // upper case again for every other field
  }
}

TEST_F(ShellTest, FolderNamesWithUmlautsReachTheirFolders) {
  // Linux holds the names in UTF-8; the program shows and keeps them in code page 437.
  const std::string juergen = work / "J\xC3\xBCrgen";  // "Jürgen"
  const std::string mueller = work / "M\xC3\xBCller";  // "Müller"
  std::filesystem::create_directory(juergen);
  std::filesystem::create_directory(mueller);
  {
    CurrentDirGuard inJuergen(juergen);
    keys().type("\r\r\r");  // Return: the current directory
    SetupDialog(s);
    EXPECT_NE(row(23).find("/J\x81rgen) is wanted press RETURN."), std::string::npos) << row(23);
    EXPECT_EQ(s.DataPath.str(), work.path() + "/J\x81rgen");
    EXPECT_EQ(DataFilePath(s, "TEMP", ".DTA"), juergen + "/TEMP.DTA");
  }
  keys().type("\r\r").type(work.path() + "/M\x81ller\r");  // ü typed: code page 437 81H
  SetupDialog(s);
  EXPECT_EQ(s.DataPath.str(), work.path() + "/M\x81ller");
  s.FileName = "ORDER";
  s.TransferName = "ORDER";
  EXPECT_EQ(TransferArgument(s), mueller + "/ORDER.obj");
  EXPECT_EQ(DataFile(s, "ORDER", ".DTA"), work.path() + "/M\x81ller/ORDER.DTA");  // as shown
  keys().type("Y\r");
  WriteOrderFile(s);
  EXPECT_TRUE(std::filesystem::exists(mueller + "/ORDER.DTA"));
}

TEST_F(ShellTest, RootDataPathGivesNamesStartingWithASlash) {
  keys().type("\r\r/\r ");
  SetupDialog(s);
  EXPECT_EQ(DataFile(s, "TEMP", ".DTA"), "/TEMP.DTA");
}

TEST_F(ShellTest, AFolderThatCannotTakeFilesIsNamedWithTheReasonAndKept) {
  std::ofstream(work / "afile") << "x";
  const struct {
    std::string typed, detail;
  } cases[] = {
      {work / "missing", work / "missing: No such file or directory"},
      {work / "afile", work / "afile: it is not a folder"},
      {work / "afile/sub", work / "afile/sub: Not a directory"},
  };
  for (const auto& c : cases) {
    keys().type("\r\r" + c.typed + "\r");
    EXPECT_THROW(SetupDialog(s), plat::KeyScriptExhausted);
    EXPECT_EQ(row(25), "- no file can be saved in this data path (S sets another) - press a key");
    EXPECT_EQ(row(24), c.detail);
    keys().type("\r\r" + c.typed + "\r ");
    SetupDialog(s);
    EXPECT_EQ(s.DataPath.str(), c.typed);
    EXPECT_EQ(row(24), "");
  }
  keys().type("\r\r" + work.path() + "\r");  // a folder that takes files: no question
  SetupDialog(s);
  EXPECT_EQ(keys().left(), 0u);
}

TEST_F(ShellTest, APathThatFillsTheFieldIsShownToBeConfirmedOrTypedAgain) {
  const std::string full = "/" + std::string(39, 'p');
  keys().type("\r\r" + full + "tail\r");  // typed past the field's end: its last place overwritten
  EXPECT_THROW(SetupDialog(s), plat::KeyScriptExhausted);
  EXPECT_EQ(row(20), "The path fills all 40 places of the field: a longer path does not fit.");
  EXPECT_EQ(row(25), "Is the path complete as shown?  (Y/N)");
  keys().type("\r\r" + full + "tail\rN" + work.path() + "\r");  // N: the field again, empty
  SetupDialog(s);
  EXPECT_EQ(s.DataPath.str(), work.path());
  EXPECT_EQ(row(20), "");
  keys().type("\r\r" + full + "\rY ");  // Y: taken (it does not exist: warned of and kept)
  SetupDialog(s);
  EXPECT_EQ(s.DataPath.str(), full);
  EXPECT_EQ(keys().left(), 0u);
}

TEST(DataPath, FromTheCurrentDirectory) {
  EXPECT_EQ(DataPathFrom("", "/").str(), "");
  EXPECT_EQ(DataPathFrom("", "/home/service").str(), "/home/service");
  const std::string exact(40, 'd');
  EXPECT_EQ(DataPathFrom("", "/" + exact.substr(1)).str(), "/" + exact.substr(1));
  // Too long to hold: the same directory by its relative name, never a cut path.
  EXPECT_EQ(DataPathFrom("", "/" + exact).str(), ".");
}

TEST_F(ShellTest, SetupFromTheMainMenuStartsWithAnEmptyPathField) {
  s.DataPath = "/somewhere/else";
  keys().type("\r\r");
  EXPECT_THROW(SetupDialog(s), plat::KeyScriptExhausted);
  EXPECT_EQ(row(19), "Path to store data?");
}

TEST_F(ShellTest, LongCurrentDirectoryIsShortenedInTheNote) {
  ScratchDir deep;
  std::string dir = deep.path();
  while (dir.size() < 120) {
    dir += "/nested-folder";
    std::filesystem::create_directory(dir);
  }
  CurrentDirGuard inside(dir);
  keys().type("\r\r\r");
  SetupDialog(s);
  const std::string note = row(23);
  EXPECT_LE(note.size(), 80u);
  EXPECT_EQ(note.substr(0, 31), "Note: If current directory (...");
  EXPECT_EQ(note.substr(note.size() - 25), ") is wanted press RETURN.");
  EXPECT_EQ(row(24), "");
  EXPECT_EQ(s.DataPath, ".");
}

}  // namespace
}  // namespace fp::test
