// Fuzz target of the fleet's two inputs, the table a spreadsheet wrote and the fleet.json a
// person may have edited: any bytes give a plan or a reason, a fleet or a reason, and what is
// read is written and read back the same.
//
// The first byte chooses: even, the bytes are a table made into a fleet's plan over a small
// template order; odd, they are a fleet.json.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fleet/Csv.h"
#include "fleet/Fleet.h"
#include "fleet/Make.h"
#include "orderdata/OrderRecord.h"
#include "orderdata/Production.h"

namespace {

const fp::OrderRecord& Template() {
  static const fp::OrderRecord t = [] {
    fp::OrderRecord o;
    fp::LoadDefaults(o, fp::ProductionData{});
    return o;
  }();
  return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  if ((data[0] & 1) == 0) {
    const fp::fleet::CsvTable table = fp::fleet::ReadCsv(text);
    (void)table;
    const fp::fleet::Plan plan = fp::fleet::PlanFleet(Template(), text);
    for (const fp::fleet::PlannedRow& p : plan.rows)
      if (!p.refused() && p.row.fnr.empty()) __builtin_trap();  // a row made without its serial number
    return 0;
  }
  std::string why;
  const auto fleet = fp::fleet::ParseFleetJson(text, why);
  if (!fleet) return 0;
  const std::string again = fp::fleet::FleetJson(*fleet);
  const auto back = fp::fleet::ParseFleetJson(again, why);
  if (!back || fp::fleet::FleetJson(*back) != again) __builtin_trap();  // written and read back the same
  return 0;
}
