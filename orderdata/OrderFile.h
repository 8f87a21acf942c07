// The order data file (.DTA): one order as a DOS text file of KEY=value lines, some with further
// ",KEY=value" sub-fields; personalities follow their "SPS=" lines; the last line is "END=***".
//
// This is the format only, bytes to order and order to bytes, with no screen: the prompts live
// in OrderFileDialog, and the tests, the batch tool and the fuzz target use this directly.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "text/LString.h"
#include "text/Revision.h"
#include "orderdata/OrderRecord.h"

namespace fp {

// The software revision written into the "Prg=" line.
inline constexpr std::string_view OrderFileRevision = Revision;

// The lines of the file for the order, without line ends. orderName is the name the file is
// written under (the "Ord=" line).
std::vector<std::string> OrderFileLines(const OrderRecord& order, std::string_view orderName);
// The whole file: the lines, each ended by CR LF.
std::string OrderFileText(const OrderRecord& order, std::string_view orderName);

// A telegram as its line holds it after the key: "N" when out of use, otherwise the 16 digits
// each followed by ".", then TON, PRE, DUR and the follow-ons.
std::string TelegramText(const Telegram& t);
// The line of a channel slot: "CHF=..,TXF=..,RXF=..,CGE=..,CGD=..,POW=..,PLG=..,SPS=..", the
// fields of ChannelFields (a frequency as FrequencyText gives it).
std::string ChannelLine(const ChannelSlot& c);

// Reads an order file given in pieces of any size, in constant memory whatever the input
// (only the first 255 characters of a line are kept, the rest of the line is skipped). Lines
// end with LF, a CR before the LF is dropped; a last line without a line end counts too.
//
// The reader changes the order it is given line by line: the caller loads the defaults first,
// so that what the file does not mention keeps its default. Lines with an unknown key, "Prg"
// and "END" lines, lines shorter than three characters and personality lines with no
// personality to go to (before the first "SPS=" line, or after one whose number is not 0 to 3)
// are skipped. At the end CbType follows CBT when CBT is a digit 1 to 5.
// Where a number of an order file did not convert: the line (counted from 1), the channel slot
// it fills (0 for none) with its CHF text, and the field ("TXF", "RXF", "SPS").
struct OrderValuErr {
  std::size_t line = 0;
  int channel = 0;
  std::string chf;
  std::string field;
};

class OrderFileReader {
 public:
  static constexpr std::size_t MaxLine = 255;
  // The places kept of the numbers that did not convert (all of them are counted).
  static constexpr std::size_t MaxValuErrPlaces = 100;

  explicit OrderFileReader(OrderRecord& order) : o_(order) {}

  void Feed(std::string_view bytes);
  // Takes a last line without line end and derives CbType. Call once, after the last Feed.
  void Finish();

  // The name of the last "Ord=" line that holds a plain file name (no "/", no NUL, not "."
  // or ".."); the dialog makes it the current file name.
  bool HasOrderName() const { return hasName_; }
  const LString<8>& OrderName() const { return name_; }
  // How many numbers (frequencies, personality numbers) did not convert and were taken as 0,
  // and where the first of them stand.
  int ValuErrors() const { return valuErrors_; }
  const std::vector<OrderValuErr>& ValuErrPlaces() const { return valuErrPlaces_; }
  // How many lines had a key of the order file; none: the file holds no order.
  std::size_t RecognisedLines() const { return recognised_; }

 private:
  void EndLine();
  void ApplyLine(std::string_view line);
  void ApplyGeneralLine(std::size_t row, std::string_view line, std::string_view rest, std::string_view v);
  void ApplyChannel(std::string_view line, std::string_view v);
  double Number(std::string_view text, std::string_view field, int channel = 0);
  double Frequency(std::string_view text, std::string_view field, int channel);
  void CountValuErr(std::string_view field, int channel);

  OrderRecord& o_;
  std::array<char, MaxLine + 1> buf_{};  // one more than kept, to see a CR before the LF
  std::size_t len_ = 0;
  bool overlong_ = false;   // the line goes on beyond buf_
  bool pending_ = false;    // bytes of a line without its line end yet
  int channel_ = 1;         // the slot the next channel line fills
  int sps_ = -1;            // the current personality, -1 for none
  bool hasName_ = false;
  LString<8> name_;
  int valuErrors_ = 0;
  std::vector<OrderValuErr> valuErrPlaces_;
  std::size_t line_ = 0;        // the number of the line being applied
  std::size_t recognised_ = 0;
};

// Reads a whole file held in memory into the order (see OrderFileReader).
struct OrderFileRead {
  bool hasOrderName = false;
  LString<8> orderName;
  int valuErrors = 0;
  std::size_t recognisedLines = 0;
};
OrderFileRead ReadOrderText(std::string_view bytes, OrderRecord& order);

// Reads the file at `path` (found whatever the case of its name) into the reader piece by piece,
// so that a file of any size takes little memory, and finishes the reader when it was opened.
enum class OrderFileStatus { Read, NotOpened, ReadInPart };
OrderFileStatus FeedOrderFile(const std::string& path, OrderFileReader& reader);

}  // namespace fp
