// Production data of fieldprg, set at start-up and by the SETUP screen.
#pragma once

#include "text/LString.h"
#include "platform/Clock.h"

namespace fp {

struct ProductionData {
  LString<2> ProdYear{"89"};                 // production year, two digits
  LString<2> ProdWeek{"11"};                 // production week, two digits
  LString<16> PromTextLine{"made in service "};  // text line stored in the personality PROM
  unsigned TodayYear = 1989, TodayMonth = 1, TodayDay = 1;  // date printed by the listings

  void setToday(const plat::Date& today) {
    TodayYear = static_cast<unsigned>(today.year);
    TodayMonth = static_cast<unsigned>(today.month);
    TodayDay = static_cast<unsigned>(today.day);
  }
};

}  // namespace fp
