/*
 * Turns a template order and a table into a plan: one planned row per table row, holding its
 * messages and, when there are none, the text of its order file. The header row is resolved first
 * into keys by column, and each later row then sets its cells on its own copy of the template. A
 * table that cannot be read or has no Fnr column ends the plan with an error, while a bad cell
 * only adds a message to its row. Duplicates are looked for last, since they need the serial
 * numbers and names of the whole table.
 */
#include "fleet/Make.h"

#include <map>
#include <optional>
#include <set>

#include "fleet/Csv.h"
#include "fleet/OrderKeys.h"
#include "orderdata/OrderFile.h"

namespace fp::fleet {
namespace {

std::string Place(std::size_t line, std::size_t column, std::string_view key) {
  return "line " + std::to_string(line) + ", column " + std::to_string(column) + (key.empty() ? "" : " (" + std::string(key) + ")");
}

// The cast to unsigned char is needed because toupper is undefined for negative values, which a
// plain char above 7FH can be.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// Keeps the last eight characters, so "1234567890" gives "34567890". Serial numbers that differ
// only before those eight get the same name, which the duplicate check in PlanFleet catches.
std::string DefaultOrderName(std::string_view fnr) {
  return std::string(fnr.size() > 8 ? fnr.substr(fnr.size() - 8) : fnr);
}

Plan PlanFleet(const OrderRecord& templ, std::string_view text) {
  Plan plan;
  const CsvTable table = ReadCsv(text);
  if (!table.ok()) {
    plan.error = Place(table.errorLine, table.errorColumn, "") + ": " + table.error;
    return plan;
  }
  if (table.rows.empty()) {
    plan.error = "the table is empty: its first row names the order keys (Fnr,CNU,ENC.1 ...)";
    return plan;
  }
  const CsvRow& header = table.rows.front();
  // Both vectors run parallel to the header cells: index 0 is column 1. A column without a usable
  // key still gets an entry, or the later columns would shift.
  std::vector<std::optional<OrderKey>> keys;
  std::vector<std::string> keyProblem;
  std::optional<std::size_t> fnrColumn, ordColumn;
  std::map<std::string, std::size_t> seenKey;
  for (const CsvCell& c : header.cells) {
    std::string why;
    auto k = FindOrderKey(c.text, why);
    // The first column with a key keeps it; a repeated one is treated like an unknown key, so a
    // value under it refuses its row.
    if (k && seenKey.count(Upper(c.text))) {
      why = "the key stands in column " + std::to_string(seenKey[Upper(c.text)]) + " already";
      k.reset();
    }
    if (k) {
      seenKey[Upper(c.text)] = c.column;
      if (k->isFnr()) fnrColumn = keys.size();
      if (k->isOrderName()) ordColumn = keys.size();
    } else {
      plan.notes.push_back(Place(c.line, c.column, c.text) + ": " + why);
    }
    keys.push_back(std::move(k));
    keyProblem.push_back(why);
  }
  if (!fnrColumn) {
    plan.error = "the header row has no Fnr column: each radio is found by its serial number";
    return plan;
  }

  std::map<std::string, std::vector<std::size_t>> byFnr, byName;
  for (std::size_t i = 1; i < table.rows.size(); ++i) {
    const CsvRow& r = table.rows[i];
    PlannedRow p;
    p.row.row = i;
    p.row.line = r.line;
    // A fresh copy for each row, so that no value carries over from the row before.
    OrderRecord o = templ;
    std::string name;
    bool fnrTaken = false;  // the row's own serial number, not the template's
    for (const CsvCell& c : r.cells) {
      const std::size_t col = c.column - 1;
      if (col >= keys.size()) {
        if (!c.text.empty()) p.row.messages.push_back(Place(c.line, c.column, "") + ": a value with no key in the header row");
        continue;
      }
      if (!keys[col]) {
        if (!c.text.empty()) p.row.messages.push_back(Place(c.line, c.column, header.cells[col].text) + ": " + keyProblem[col]);
        continue;
      }
      const OrderKey& k = *keys[col];
      if (c.text.empty()) continue;  // an empty cell keeps the template's value (an Fnr is said below)
      // A value that is not accepted does not end the row: the remaining cells are still tried, so
      // one run reports them all.
      if (std::string why = SetOrderKey(o, k, c.text); !why.empty()) {
        p.row.messages.push_back(Place(c.line, c.column, k.name) + ": " + why);
        continue;
      }
      if (k.isOrderName()) name = c.text;
      if (k.isFnr()) fnrTaken = true;
    }
    const bool fnrGiven = *fnrColumn < r.cells.size() && !r.cells[*fnrColumn].text.empty();
    if (!fnrGiven) p.row.messages.push_back(Place(r.line, *fnrColumn + 1, "Fnr") + ": no serial number");
    // A serial number that could not be taken leaves the row without one: the template's would
    // make it another radio's row.
    p.row.fnr = fnrTaken ? o.Fnr.str() : "";
    p.row.type = o.TYP.str();
    if (name.empty()) name = DefaultOrderName(p.row.fnr);
    // Without a serial number taken the row already has a message, so a bad name is not reported
    // on top.
    if (!PlainOrderName(name) && fnrTaken) {
      p.row.messages.push_back(Place(r.line, (ordColumn ? *ordColumn : *fnrColumn) + 1, "Ord") +
                               ": no plain file name for the order: give the row an Ord");
      name.clear();
    }
    p.row.order = name.empty() ? "" : name + ".DTA";
    // Rows with messages are entered too, so a duplicate is found even when one of its rows is
    // refused already.
    if (!p.row.fnr.empty()) byFnr[SerialKey(p.row.fnr)].push_back(plan.rows.size());
    if (!name.empty()) byName[Upper(name)].push_back(plan.rows.size());
    if (p.row.messages.empty()) p.orderText = OrderFileText(o, name);
    plan.rows.push_back(std::move(p));
  }
  // A serial number or order name twice: none of its rows is made, so that no radio gets
  // another's image.
  std::set<std::size_t> twiceFnr;
  const auto twice = [&](const std::map<std::string, std::vector<std::size_t>>& seen, std::size_t column,
                         std::string_view key, std::string_view what) {
    for (const auto& [value, at] : seen) {
      if (at.size() < 2) continue;
      std::string rows;
      for (std::size_t i : at) rows += (rows.empty() ? "" : ", ") + std::to_string(plan.rows[i].row.row);
      for (std::size_t i : at) {
        PlannedRow& p = plan.rows[i];
        // Works only because the serial numbers are checked first: rows sharing one usually share
        // the default name as well, and would get a second message.
        if (what != "the serial number" && twiceFnr.count(i)) continue;  // said already
        if (what == "the serial number") twiceFnr.insert(i);
        p.row.messages.push_back(Place(p.row.line, column + 1, key) + ": " + std::string(what) + " " + value +
                                 " stands in rows " + rows + ": none of them is made");
        p.orderText.clear();
      }
    }
  };
  twice(byFnr, *fnrColumn, "Fnr", "the serial number");
  // Without an Ord column the names come from the serial numbers, so the message points at the Fnr
  // column.
  twice(byName, ordColumn ? *ordColumn : *fnrColumn, ordColumn ? "Ord" : "Fnr", "the order name");
  for (PlannedRow& p : plan.rows)
    if (p.refused()) p.row.order.clear();  // no order file is written for it
  return plan;
}

}  // namespace fp::fleet
