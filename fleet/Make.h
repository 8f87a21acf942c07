// The orders of a fleet: the template with each row's values set, checked field by field
// before anything is computed. A row that sets an unknown key, a value its field refuses or
// the serial number or order name of another row gets no order; the other rows go on.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "fleet/Fleet.h"
#include "orderdata/OrderRecord.h"

namespace fp::fleet {

struct PlannedRow {
  FleetRow row;           // fnr, type, order name (+ ".DTA"), messages
  std::string orderText;  // the order file, "" when the row is refused
  bool refused() const { return orderText.empty(); }
};

struct Plan {
  std::string error;       // the whole table cannot be used (no header, no Fnr column ...)
  std::vector<std::string> notes;  // of the header: "column 5 (TXF.x): unknown key ..."
  std::vector<PlannedRow> rows;
};

// `tableName` names the table in messages.
Plan PlanFleet(const OrderRecord& templ, std::string_view table);

// The order name of a row without an Ord column: the last 8 characters of its serial number.
std::string DefaultOrderName(std::string_view fnr);

}  // namespace fp::fleet
