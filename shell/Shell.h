// The shell of fieldprg: the title screen, the start-up with the SETUP screen, the main menu
// with its INPUT, DISK and TRANSFER sub-menus, the starting of the transfer programs and the
// end of the run.
//
// Every operation works on the program's state (FieldPrg) in place. F10 at any prompt or field
// throws plat::ProgramExit from inside the field-input unit; the program's main catches it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/LString.h"
#include "text/Revision.h"
#include "order/FieldPrg.h"

namespace fp {

// The software revision, part of TitleLine.
// The last line of a run ended with Q.
inline constexpr std::string_view TerminatedText = "WJ Field Programmer terminated.";

// The operations that the menus call. A run uses the real ones; a test may put recorders in
// their place to watch what the shell calls and in which order.
struct ShellActions {
  std::function<void(FieldPrg&)> EnterOrder;
  std::function<void(FieldPrg&)> ReadOrderFile;
  std::function<void(FieldPrg&)> WriteOrderFile;
  std::function<void(FieldPrg&)> RunPromCalculation;
  std::function<void(FieldPrg&)> GetPromData;
  std::function<void(FieldPrg&)> PutPromData;
  std::function<void(FieldPrg&)> Listings;
  std::function<void(FieldPrg&)> CodeplugMenu;

  ShellActions();  // the real operations
};

struct ShellOptions {
  // Where the transfer programs are looked for when the current directory has none: the
  // folder that holds fieldprg itself.
  std::string programDir;
  ShellActions actions;
  // Messages of the start (settings that name nothing the package knows), each shown with a
  // wait for a key after the title screen.
  std::vector<std::string> startNotes;

  ShellOptions();  // programDir from the running program
};

// The whole run: title screen, start-up, main menu until Q, then the "terminated" line on
// row 1. Returns the exit code (0).
int RunFieldPrg(FieldPrg& s, const ShellOptions& options = ShellOptions{});

// --- the pieces of the run, in their order ---

// The light grey title screen with its blue banner; waits for any key.
void ShowTitleScreen(FieldPrg& s);

// Everything between the title screen and the first main menu: field-input switches, the
// set-up work with the SETUP screen, the defaults, TitleLine, FileName and OrderPresent.
void StartUp(FieldPrg& s);

// Colours white on blue, production texts, SETUP screen, cleared image, default order, date.
void SetupStartUpWork(FieldPrg& s);

// The SETUP screen: production year, production week and data path.
void SetupDialog(FieldPrg& s);

// A production year is accepted when it is two digits forming at least 88; a week when it is
// two digits, the first 0-5, forming at most 53.
bool YearAccepted(std::string_view year);
bool WeekAccepted(std::string_view week);

// The data path from an accepted path entry: the current directory when the entry is empty,
// without its trailing "/" (the root gives the empty path). A current directory longer than
// the data path can hold becomes ".", the same directory, rather than a cut, wrong path.
LString<40> DataPathFrom(std::string_view entry, const std::string& currentDir);

// Why no file can be saved in the folder (its name as the file system takes it; "" is the
// root): "No such file or directory", "it is not a folder", "Permission denied" ...; nullopt
// when the folder exists and can be written.
std::optional<std::string> DataPathProblem(const std::string& folder);

// All 2048 bytes of the image to FFH.
void ClearPromImage(FieldPrg& s);

// "RZN6000: Software WJ-R8.0    WJ Field Programmer." filled with blanks to 79 characters.
void ComposeTitleLine(FieldPrg& s);

// The main menu loop; returns after Q.
void MainMenu(FieldPrg& s, const ShellOptions& options);
void DrawMainMenu(FieldPrg& s);

// The sub-menus: one prompt, one action, back to the main menu.
void InputMenu(FieldPrg& s, const ShellActions& actions);
void DiskMenu(FieldPrg& s, const ShellActions& actions);
void TransferMenu(FieldPrg& s, const ShellOptions& options);

// The one argument of a transfer program: DataPath + "/" + the file last read or written at a
// prompt + ".obj" as the file system names it (UTF-8), the blanks of the name kept; "TEMP" before
// any file was.
std::string TransferArgument(const FieldPrg& s);

// A transfer program: its own name in this package, the name the menu offers, and the
// message shown when neither can be started.
struct TransferProgram {
  char key;
  std::string_view binary;   // "loadlink"
  std::string_view exeName;  // "loadlink.exe"
  std::string_view missing;  // "Can not find "LOADLINK.EXE". Hit any key."
  std::string_view option{};  // before the image: "--changed" (burnunit writes only what differs)
};
const TransferProgram* FindTransferEntry(char key);

// The program file to start: in the current directory, else in programDir; under either
// name, whatever its case; never along the search path.
std::optional<std::string> LocateTransferProgram(const TransferProgram& p, const std::string& currentDir,
                                                 const std::string& programDir);

}  // namespace fp
