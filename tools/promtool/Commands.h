// The commands of promtool, one file each. Each takes its arguments (after the command name)
// and returns the program's exit code.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "orderdata/OrderRecord.h"
#include "image/PromImage.h"

namespace promtool {

using Args = std::vector<std::string>;

// The whole program: the command named by argv[1] run on the arguments after it.
int Main(int argc, char** argv);

int Calc(const Args& args);
int List(const Args& args);
int Check(const Args& args);
int Diff(const Args& args);
int Decode(const Args& args);
int Fleet(const Args& args);
int History(const Args& args);
int Restore(const Args& args);
int LedgerTool(const Args& args);

// Reads an image file (found whatever the case of its name). On failure says why on standard
// error and gives nullopt; a file that is not exactly 2048 bytes long is said so as well and
// `exact` is set false.
std::optional<fp::PromImage> LoadImage(const std::string& path, bool* exact = nullptr);

// Reads an order file (found whatever the case of its name) into `order`, which holds the
// defaults; on failure says why on standard error and gives false.
bool ReadOrder(const std::string& path, fp::OrderRecord& order);

// A 16-bit value as the image map writes it: four upper-case hex digits and "H".
std::string Hex4(unsigned v);

bool WantsHelp(const Args& args);

}  // namespace promtool
