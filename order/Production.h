// Production data of fieldprg, set at start-up and by the SETUP screen.
#pragma once

#include "input/LString.h"

namespace fp {

struct ProductionData {
  LString<2> ProdYear{"89"};                 // production year, two digits
  LString<2> ProdWeek{"11"};                 // production week, two digits
  LString<16> PromTextLine{"made in service "};  // text line stored in the personality PROM
  unsigned TodayYear = 1989, TodayMonth = 1, TodayDay = 1;  // date printed by the listings
};

}  // namespace fp
