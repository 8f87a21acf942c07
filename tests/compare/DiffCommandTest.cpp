// promtool diff as a user runs it: the real program on order and image files of a scratch
// folder, a table of pairs with the exit code and what it writes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "testkit/ProgramRun.h"
#include "image/ImageFile.h"
#include "orderdata/OrderFile.h"
#include "promcalc/PromCalculation.h"
#include "text/Convert.h"

namespace fs = std::filesystem;

namespace {

// Three channels on the default type, personality 0 with an ENC telegram.
fp::OrderRecord SmallOrder(int channels = 3) {
  fp::OrderRecord o;
  for (int c = 1; c <= channels; ++c) {
    fp::ChannelSlot& ch = o.Channel(c);
    ch.CHF = std::to_string(c);
    // Channel c lies 12.5 kHz above channel c-1, so channel 2 gets 150.025 and channel 5 gets
    // 150.0625. The expected outputs show these figures without FrequencyOffset, and changing the
    // step means changing them too.
    ch.TXF = ch.RXF = 150.0 + 0.0125 * c + fp::FrequencyOffset;
  }
  o.Sps[0].TON = "ZV1";
  o.Sps[0].Tel[fp::Tg::ENC].Dig[0] = "1";
  return o;
}

// RXF of channel 2 stays at 150.025, so this order differs from SmallOrder in one field and the
// tests can expect exactly one difference.
fp::OrderRecord OtherTxf() {
  fp::OrderRecord o = SmallOrder();
  o.Channel(2).TXF = 151.025 + fp::FrequencyOffset;
  return o;
}

// The order comes by value, so whatever the calculation does to it stays in this copy. Without
// prod the default ProductionData applies; its year is the 89 that the table expects for A.OBJ.
fp::PromImage Computed(fp::OrderRecord o, const fp::ProductionData& prod = {}) {
  fp::PromImage image;
  fp::QuietReporter quiet;
  fp::PromCalculation(o, prod, image, quiet);
  return image;
}

// Every test gets the full set of files afresh in a folder of its own, so a test may add or
// overwrite files without touching the next one.
struct DiffCommand : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    // Process id and test name together keep apart test programs that run at the same time and the
    // tests within one program.
    dir = fs::temp_directory_path() / ("rzn-diff-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    order("A.DTA", SmallOrder());
    order("B.DTA", OtherTxf());
    image("A.OBJ", Computed(SmallOrder()));
    image("B.OBJ", Computed(OtherTxf()));
    image("FIVE.OBJ", Computed(SmallOrder(5)));
    // SHOP.OBJ holds the same order as A.OBJ and differs in production year and text line alone.
    // It therefore shows a difference against the image A.OBJ but none against the order A.DTA.
    fp::ProductionData shop;
    shop.ProdYear = "93";
    // Sixteen characters, padded with blanks. The text starts at 07F0H, so the h of shop lands on
    // 07F9H, where the table expects the first differing byte, 68.
    shop.PromTextLine = "made in shop    ";
    image("SHOP.OBJ", Computed(SmallOrder(), shop));
    // Starts as A.OBJ and changes just the three bytes that --radio leaves out, so the same pair
    // gives differences without the option and none with it.
    fp::PromImage radio = Computed(SmallOrder());
    radio.bytes[fp::img::gen::Option] = 0x00;
    radio.bytes[fp::img::gen::Checksum] = 0x77;
    radio.bytes[fp::img::gen::RadioOwn] = 0x3C;
    image("RADIO.OBJ", radio);
    // The sizes lie on both sides of the 2048 bytes of an image, the long one by a single byte, so
    // a file that merely begins with enough bytes must be refused as well.
    write("SHORT.OBJ", std::string(1000, '\x10'));
    write("LONG.OBJ", std::string(2049, '\x10'));
    write("EMPTY.OBJ", "");
    write("NOTE.TXT", "call Smith on Monday\r\n");
    write("BLANK.OBJ", std::string(fp::PromSize, '\xFF'));
    fs::create_directories(dir / "folder.obj");
    ::mkfifo((dir / "PIPE.OBJ").c_str(), 0600);  // nobody writes it: reading it would wait
  }
  void TearDown() override { fs::remove_all(dir); }

  void write(const std::string& name, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // promtool starts. Binary mode keeps line ends and image bytes as given.
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
  void order(const std::string& name, const fp::OrderRecord& o) { write(name, fp::OrderFileText(o, "X")); }
  void image(const std::string& name, const fp::PromImage& i) {
    const auto b = fp::ImageFileBytes(i);
    write(name, std::string(b.begin(), b.end()));
  }
  // The arguments come by value because the command word is put in front of them; the rows of the
  // table stay unchanged.
  rzntest::Result diff(std::vector<std::string> args) {
    args.insert(args.begin(), "diff");
    // The program runs in the scratch folder, so the names in its messages are the short ones the
    // tests pass. The fixed locale keeps system messages in English and the output in UTF-8.
    return rzntest::RunProgram("promtool", dir.string(), args, {"LC_ALL=C.UTF-8"});
  }
};

TEST_F(DiffCommand, PairsWithTheirExitCodesAndLines) {
  // The byte ranges follow from the channel number: four bytes at 0108H+4c and six at 029EH+6c.
  // Channel 4 gives 0118H-011BH and 02B6H-02BBH. For channel 2 a changed TXF touches 0110H-0113H
  // and just the last three of its six bytes, 02ADH-02AFH.
  const struct {
    const char* what;
    std::vector<std::string> args;
    int code;
    std::string out;  // the whole of standard output
    std::string err;  // a part of standard error
  } cases[] = {
      {"equal images", {"A.OBJ", "A.OBJ"}, 0, "", "A.OBJ and A.OBJ do not differ"},
      {"equal orders", {"A.DTA", "A.DTA"}, 0, "", "do not differ"},
      {"one field of two orders", {"A.DTA", "B.DTA"}, 3, "channel 2 TXF 150.025000 in A.DTA, 151.025000 in B.DTA\n",
       "A.DTA and B.DTA: 1 difference"},
      {"one field of two images", {"A.OBJ", "B.OBJ"}, 3,
       "channel 2 TXF 150.025000 in A.OBJ, 151.025000 in B.OBJ (bytes 0110H-0113H, 02ADH-02AFH)\n", "1 difference"},
      {"an order and its image", {"A.DTA", "A.OBJ"}, 0, "", "A.DTA and A.OBJ do not differ"},
      {"an image and its order, computed with another year and text line",
       {"SHOP.OBJ", "A.DTA"}, 0, "", "do not differ"},
      {"an order and another image", {"A.DTA", "B.OBJ"}, 3,
       "channel 2 TXF 150.025000 in A.DTA, 151.025000 in B.OBJ (bytes 0110H-0113H, 02ADH-02AFH)\n", ""},
      {"channels added",
       {"A.OBJ", "FIVE.OBJ"}, 3,
       "channel 4: only in FIVE.OBJ (CHF=4,TXF=150.050000,RXF=150.050000,CGE=N,CGD=N,POW=N,PLG=N,SPS=0) "
       "(bytes 0104H-0105H, 0118H-011BH, 02B6H-02BBH)\n"
       "channel 5: only in FIVE.OBJ (CHF=5,TXF=150.062500,RXF=150.062500,CGE=N,CGD=N,POW=N,PLG=N,SPS=0) "
       "(bytes 0104H-0105H, 011CH-011FH, 02BCH-02C1H)\n",
       "2 differences"},
      {"the setup values of two images, as bytes", {"A.OBJ", "SHOP.OBJ"}, 3,
       "bytes 07DAH (Manufact+001AH): 89 in A.OBJ, 93 in SHOP.OBJ\n"
       "bytes 07F9H-07FEH (Manufact+0039H..+003EH): 65 72 76 69 63 65 in A.OBJ, 68 6F 70 20 20 20 in SHOP.OBJ\n",
       ""},
      {"a radio's own bytes", {"RADIO.OBJ", "A.OBJ"}, 3,
       "Opt H B in RADIO.OBJ, 0 in A.OBJ (bytes 0000H)\n"
       "bytes 0005H (Gener. Def.+0005H): 3C in RADIO.OBJ, 00 in A.OBJ\n",  // the check byte follows them
       ""},
      {"a radio's own bytes left out", {"RADIO.OBJ", "A.OBJ", "--radio"}, 0, "",
       "do not differ outside the radio's own bytes 0000H, 0002H, 0005H"},
      {"a blank radio is an image", {"BLANK.OBJ", "BLANK.OBJ"}, 0, "", "do not differ"},
      {"not an image: too short", {"A.OBJ", "SHORT.OBJ"}, 1, "",
       "SHORT.OBJ: neither an order file (no line of it is an order line) nor an image (1000 bytes, an image has 2048)\n"},
      {"not an image: too long", {"LONG.OBJ", "A.OBJ"}, 1, "", "LONG.OBJ: neither an order file"},
      {"a text that is no order", {"NOTE.TXT", "A.DTA"}, 1, "", "NOTE.TXT: neither an order file"},
      {"an empty file", {"EMPTY.OBJ", "A.OBJ"}, 1, "", "EMPTY.OBJ: empty: the file holds no byte of an image\n"},
      {"a folder", {"A.OBJ", "folder.obj"}, 1, "", "folder.obj: not an image: it is a folder\n"},
      {"a pipe, not opened", {"A.OBJ", "PIPE.OBJ"}, 1, "", "PIPE.OBJ: not an image: it is a pipe (FIFO)\n"},
      {"a missing file", {"A.OBJ", "NONE.OBJ"}, 1, "", "NONE.OBJ: No such file or directory\n"},
      {"a name in another case", {"a.obj", "b.obj"}, 3, "channel 2 TXF 150.025000 in a.obj, 151.025000 in b.obj "
                                                        "(bytes 0110H-0113H, 02ADH-02AFH)\n", ""},
      {"one file", {"A.OBJ"}, 1, "", "usage: promtool diff A B"},
      {"an unknown option", {"A.OBJ", "B.OBJ", "--fields"}, 1, "", "usage: promtool diff A B"},
  };
  // EXPECT rather than ASSERT lets the remaining pairs run after one fails; the text in what tells
  // which pair it was.
  for (const auto& c : cases) {
    const auto r = diff(c.args);
    EXPECT_EQ(r.code, c.code) << c.what << ": " << r.err;
    EXPECT_EQ(r.out, c.out) << c.what;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.what << ": " << r.err;
  }
}

// Both files are bad, so this fails if the program stops at the first one. Standard error is
// compared whole here, unlike in the table, which rules out extra lines.
TEST_F(DiffCommand, EveryFileThatIsNoOrderOrImageIsNamedAndNothingElseIsSaid) {
  const auto r = diff({"SHORT.OBJ", "EMPTY.OBJ", "--bytes"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "SHORT.OBJ: neither an order file (no line of it is an order line) nor an image (1000 bytes, an image has 2048)\n"
            "EMPTY.OBJ: empty: the file holds no byte of an image\n");
}

TEST_F(DiffCommand, JsonIsOneObjectADifference) {
  auto r = diff({"A.OBJ", "FIVE.OBJ", "--json"});
  EXPECT_EQ(r.code, 3);
  // The offsets are decimal pairs with both ends included: [280,283] is 0118H-011BH. The pair
  // [260,261] stands under both channels because they share those bytes.
  EXPECT_EQ(r.out,
            "{\"field\":\"channel 4\",\"a\":\"\",\"b\":\"CHF=4,TXF=150.050000,RXF=150.050000,CGE=N,CGD=N,POW=N,PLG=N,SPS=0\","
            "\"offsets\":[[260,261],[280,283],[694,699]]}\n"
            "{\"field\":\"channel 5\",\"a\":\"\",\"b\":\"CHF=5,TXF=150.062500,RXF=150.062500,CGE=N,CGD=N,POW=N,PLG=N,SPS=0\","
            "\"offsets\":[[260,261],[284,287],[700,705]]}\n");
  // The order's texts in UTF-8: code page 437 u umlaut and a box corner.
  fp::OrderRecord o = SmallOrder();
  // The l after \x81 ends the hex escape. A letter from a to f or a digit there would be read as
  // part of it.
  o.Txt = "M\x81ller \xC9";
  order("U.DTA", o);
  r = diff({"A.DTA", "U.DTA", "--json"});
  // Two orders compared by field have no byte ranges, so offsets is an empty list, just as the
  // plain line below ends without a bytes part.
  EXPECT_EQ(r.out, "{\"field\":\"Txt\",\"a\":\"\",\"b\":\"M\xC3\xBCller \xE2\x95\x94\",\"offsets\":[]}\n");
  r = diff({"A.DTA", "U.DTA"});
  EXPECT_EQ(r.out, "Txt \"\" in A.DTA, M\xC3\xBCller \xE2\x95\x94 in U.DTA\n");
}

// The expected listing is built here from the two computed images, then demanded of image with
// image, order with image and order with order, since --bytes computes an order first.
TEST_F(DiffCommand, BytesGiveTheByteViewOfImagesAndOfComputedOrders) {
  const fp::PromImage a = Computed(SmallOrder()), b = Computed(OtherTxf());
  std::string want;
  int n = 0;
  for (std::size_t i = 0; i < fp::PromSize; ++i) {
    if (a.bytes[i] == b.bytes[i]) continue;
    // The place is padded to 18 characters; the max on the next line keeps a longer one whole, as
    // resize alone would cut it.
    std::string where = fp::img::SectionPlace(i);
    where.resize(std::max<std::size_t>(where.size(), 18), ' ');
    // Offsets stay below 2048, so four digits, the H and the end mark take 6 of the 8 characters.
    char at[8];
    std::snprintf(at, sizeof at, "%04zXH", i);
    want += std::string(at) + "  " + where + "  " + fp::HexByte(a.bytes[i]) + "  " + fp::HexByte(b.bytes[i]) + "\n";
    ++n;
  }
  want += std::to_string(n) + " bytes differ\n";
  // The type written out for the first pair settles the element type of the list; the other pairs
  // could not be deduced from bare braces.
  for (const auto& pair : {std::vector<std::string>{"A.OBJ", "B.OBJ"}, {"A.DTA", "B.OBJ"}, {"A.DTA", "B.DTA"}}) {
    auto args = pair;
    args.push_back("--bytes");
    const auto r = diff(args);
    EXPECT_EQ(r.code, 3) << pair[0] << " " << pair[1];
    EXPECT_EQ(r.out, want) << pair[0] << " " << pair[1];
  }
  const auto json = diff({"A.OBJ", "B.OBJ", "--bytes", "--json"});
  EXPECT_EQ(json.code, 3);
  // Bytes come in ascending order, and the check byte at 0002H lies before the TXF bytes at 0110H.
  // The fixed 2 holds as long as the two orders give different check bytes.
  EXPECT_EQ(json.out.substr(0, json.out.find('\n')),
            "{\"offset\":2,\"place\":\"Gener. Def.+0002H\",\"a\":\"" + fp::HexByte(a.bytes[2]) + "\",\"b\":\"" +
                fp::HexByte(b.bytes[2]) + "\"}");
  // One line for each differing byte and no closing count line, unlike the plain view.
  EXPECT_EQ(static_cast<int>(std::count(json.out.begin(), json.out.end(), '\n')), n);
  EXPECT_EQ(diff({"A.DTA", "A.OBJ", "--bytes"}).code, 0);
  EXPECT_EQ(diff({"RADIO.OBJ", "A.OBJ", "--bytes", "--radio"}).code, 0);
}

// Help that was asked for goes to standard output with code 0, whereas the usage line after wrong
// arguments goes to standard error with code 1.
TEST_F(DiffCommand, HelpNamesTheKindsAndTheExitCodes) {
  const auto r = diff({"--help"});
  EXPECT_EQ(r.code, 0);
  for (const char* s : {"two orders", "two images", "order and image", "--json", "--bytes", "--radio",
                        "0 A and B do not differ, 3 they differ, 1"})
    EXPECT_NE(r.out.find(s), std::string::npos) << s;
}

}  // namespace
