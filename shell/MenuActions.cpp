/*
 * Ties the menus to the functions that do the work, so that default-built options are ready for a
 * real run.
 */
#include "codeplug/CodeplugMenu.h"
#include "order/EnterOrder.h"
#include "order/Listings.h"
#include "order/OrderFileDialog.h"
#include "order/PromDriver.h"
#include "order/PromFileDialog.h"
#include "platform/Files.h"
#include "shell/Shell.h"

namespace fp {

// The fp:: prefix is needed because the plain names mean the members here. CodeplugMenu takes
// parts of the state, so a lambda picks them out at each call and sees the current data path.
ShellActions::ShellActions()
    : EnterOrder(fp::EnterOrder),
      ReadOrderFile(fp::ReadOrderFile),
      WriteOrderFile(fp::WriteOrderFile),
      RunPromCalculation(fp::RunPromCalculation),
      GetPromData(fp::GetPromData),
      PutPromData(fp::PutPromData),
      Listings(fp::Listings),
      CodeplugMenu([](FieldPrg& s) { fp::CodeplugMenu(s.in, s.DataPath.view(), s.CodeplugPort); }) {}

ShellOptions::ShellOptions() : programDir(plat::ProgramDirectory()) {}

}  // namespace fp
