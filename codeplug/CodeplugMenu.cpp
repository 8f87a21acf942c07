#include "codeplug/CodeplugMenu.h"

#include <cstdio>
#include <optional>
#include <string>

#include "codeplug/CodeplugData.h"
#include "input/DiskError.h"
#include "platform/Cp437.h"
#include "platform/Files.h"

namespace fp {
namespace {

constexpr std::string_view HexList = "0^1^2^3^4^5^6^7^8^9^A^B^C^D^E^F^N^";
constexpr std::size_t MaxPlugFile = 64 * 1024;  // a .plg file is 40 short lines; more is not ours

// The codeplug menu's own state: it lives only while the menu runs.
struct CodeplugMenuState {
  Inputs& in;
  std::string_view dataPath;
  std::uint16_t port;
  CodeplugData data;
  LString<8> PlugName;
};

std::string PortName(std::uint16_t port) {
  switch (port) {
    case 0x378: return "LPT1";
    case 0x278: return "LPT2";
    case 0x3BC: return "LPT3";
    default: return "LPT";
  }
}

std::string Right2(int n) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%2d", n);
  return buf;
}

void CodeplugHeader(CodeplugMenuState& st) {
  Inputs& in = st.in;
  in.ClrScr();
  in.WriteAt(1, 1, std::string(in.TitleLine.view().substr(0, 55)) + "<< Codeplug K300472B8 >>");
  in.GotoXY(1, 2);
  in.DrawRule();
  in.WriteAt(70, 2, PortName(st.port));
  in.GotoXY(1, 24);
  in.DrawRule();
}

void CodeplugDefaults(CodeplugMenuState& st) {
  CodeplugHeader(st);
  st.PlugName.clear();
  st.data.SetDefaults();
  st.in.ShowStatus("Got Defaults");
  st.in.machine().sleepMs(500);
}

// The file of the plug: the data path, the name (trailing blanks of the name field are not part
// of a file name) and ".plg". Without a name there is no plug file: a bare ".plg" would be a
// hidden file that the user never named, so it can be neither written nor read.
// The plug file as the program shows it (code page 437), or nullopt when no name was given.
std::optional<std::string> ShownPlugFile(const CodeplugMenuState& st) {
  std::string name(st.PlugName.view());
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (name.empty()) return std::nullopt;
  return std::string(st.dataPath) + "/" + name + ".plg";
}

std::optional<std::string> PlugPath(const CodeplugMenuState& st) {
  const auto shown = ShownPlugFile(st);
  if (!shown) return std::nullopt;
  return plat::Cp437ToUtf8(*shown);  // Linux names are UTF-8
}

void ShowContent(CodeplugMenuState& st) {
  Inputs& in = st.in;
  in.WriteAt(12, 16, "Content of Plug:");
  for (int k = 0; k < 16; ++k) in.WriteAt(3 * k + 28, 16, Right2(k));
  in.WriteAt(28, 17, std::string(47, '-'));
  for (int k = 0; k < 16; ++k) {
    in.WriteAt(3 * k + 28, 18, HexByte(st.data.Content[k]));
    in.WriteAt(3 * k + 28, 19, HexByte(st.data.Content[16 + k]));
  }
}

void EditCodeplug(CodeplugMenuState& st) {
  Inputs& in = st.in;
  CodeplugData& d = st.data;
  for (;;) {
    CodeplugHeader(st);
    in.EditField(3, "CNU=", 1, d.CNU, 6, 4, "0001", 0, 9999, "", 0, 0);
    in.EditField(4, "CGE=", 1, d.CGE, 6, 1, "N", 0, 0, HexList, 90, 0);
    in.EditField(5, "CGD=", 1, d.CGD, 6, 1, "N", 0, 0, HexList, 91, 0);
    for (int k = 1; k <= PlugChannels; ++k)
      in.EditField(6 + k, "CH" + std::to_string(k) + "=", 1, d.CH[k - 1], 6, 2, "N", 1, 99, "N^", 92, 0);
    for (int k = 1; k <= 14; ++k) {
      in.WriteAt(4 * k + 18, 7, Right2(k) + " ");
      in.WriteAt(4 * k + 18, 10, Right2(k + 14) + " ");
    }
    for (int k = 1; k <= 14; ++k) in.EditField(8, "", 1, d.Digit[k - 1], 4 * k + 19, 1, "N", 0, 0, HexList, 93, 0);
    for (int k = 1; k <= 14; ++k) in.EditField(11, "", 1, d.Digit[13 + k], 4 * k + 19, 1, "N", 0, 0, HexList, 93, 0);
    ComputePlugContent(d, [&in](std::string_view text) { return ValuErr(text, in); });
    ShowContent(st);
    char answer;
    do answer = in.AskKey(" (E)dit, (C)odeplug-menu or (M)ain-menu");
    while (answer != 'C' && answer != 'E' && answer != 'M');
    if (answer != 'E') return;
  }
}

void StoreCodeplug(CodeplugMenuState& st) {
  Inputs& in = st.in;
  in.ShowStatus("");
  in.EditField(25, "Write: Name?  (without .plg)", 1, st.PlugName, 33, 8, "Temp", 0, 0, "@", 0, 0);
  const auto path = PlugPath(st);
  if (!path) {
    in.AskKey("Can not write to disk!");
    return;
  }
  const plat::FileResult written = plat::WriteFileAtomic(*path, plat::JoinLinesCrLf(PlugFileLines(st.data)));
  if (!written.ok) AskDiskError(in, "Can not write to disk!", *ShownPlugFile(st), written.error);
}

void LoadCodeplug(CodeplugMenuState& st) {
  Inputs& in = st.in;
  in.ShowStatus("");
  in.EditField(25, "Read: Name? (without .plg)", 1, st.PlugName, 33, 8, "Temp", 0, 0, "@", 0, 0);
  const auto path = PlugPath(st);
  if (!path) {
    in.AskKey("--- wrong filename ---");
    return;
  }
  const plat::ReadResult file = plat::ReadFile(*path, MaxPlugFile);
  if (!file.ok) {
    AskDiskError(in, "--- wrong filename ---", *ShownPlugFile(st), plat::ReadFailureReason(*path));
    return;
  }
  std::string_view text(reinterpret_cast<const char*>(file.data.data()), file.data.size());
  ReadPlugFileLines(st.data, plat::SplitLines(text, 255, PlugFileLineCount));
}

}  // namespace

void CodeplugMenu(Inputs& in, std::string_view dataPath, std::uint16_t codeplugPort) {
  // The values are taken as numbers and letters: entries come back trimmed and upper-cased,
  // also after the comment screen of the order entry was left with Menu (which leaves both
  // switches off). A "5" kept as "5 " would count as channel 50, an "N " as a channel.
  in.TrimInput = true;
  in.UpperInput = true;
  CodeplugMenuState st{in, dataPath, codeplugPort, {}, {}};
  CodeplugHeader(st);
  CodeplugDefaults(st);
  do {
    switch (in.AskKey("(D)efaults, (E)nterdata, (S)toredata, (L)oaddata or (M)enu ?")) {
      case 'D': CodeplugDefaults(st); break;
      case 'E': EditCodeplug(st); break;
      case 'S': StoreCodeplug(st); CodeplugHeader(st); break;
      case 'L': LoadCodeplug(st); CodeplugHeader(st); break;
      default: break;
    }
  } while (in.AnswerKey != 'M');  // also 'M' answered inside the editor or at a file message
  in.AnswerKey = '@';
}

}  // namespace fp
