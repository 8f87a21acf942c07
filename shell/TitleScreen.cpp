#include "platform/Screen.h"
#include "shell/Shell.h"

namespace fp {
namespace {

constexpr std::uint8_t FullBlock = 0xDB, LowerHalf = 0xDC, UpperHalf = 0xDF;  // code page 437

constexpr int BannerTop = 2;   // first screen row of the banner
constexpr int BannerLeft = 2;  // screen column of the first character of each banner row

// The banner: '#' a full block, ',' a lower-half block, '\'' an upper-half block; a blank
// leaves the grey background. Its first row is screen row 2, its first character column 2.
constexpr std::string_view Banner[] = {
    ",,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,",
    "#                                                                            #",
    "#                                                                            #",
    "#                                     '''''''''''''''''''''                  #",
    "#                                                                            #",
    "#      ######   #######  ##   ##     #####    #####    #####    #####        #",
    "#      ##   ##      ##   ###  ##    ##       ##   ##  ##   ##  ##   ##       #",
    "#      ##   ##     ##    #### ##    ##       ##  ###  ##  ###  ##  ###       #",
    "#      ######     ##     ## ####    ######   ## # ##  ## # ##  ## # ##       #",
    "#      ## ##     ##      ##  ###    ##   ##  ###  ##  ###  ##  ###  ##       #",
    "#      ##  ##   ##       ##   ##    ##   ##  ##   ##  ##   ##  ##   ##       #",
    "#      ##   ##  #######  ##   ##     #####    #####    #####    #####        #",
    "#                                                                            #",
    "#                                                                            #",
    "''''''''''''''''''''''''''''''''''''''''''''''''''''''''''''''''''''''''''''''",
};
static_assert(std::size(Banner) == 15);

constexpr int LightGrey = 7, Blue = 1, Black = 0;

}  // namespace

void ShowTitleScreen(FieldPrg& s) {
  plat::Screen& screen = s.in.screen();
  screen.setAttr(plat::MakeAttr(Black, LightGrey));
  s.in.ClrScr();

  const std::uint8_t bannerAttr = plat::MakeAttr(Blue, LightGrey);
  for (int r = 0; r < static_cast<int>(std::size(Banner)); ++r) {
    const std::string_view row = Banner[r];
    for (int c = 0; c < static_cast<int>(row.size()); ++c) {
      std::uint8_t ch = 0;
      switch (row[static_cast<std::size_t>(c)]) {
        case '#': ch = FullBlock; break;
        case ',': ch = LowerHalf; break;
        case '\'': ch = UpperHalf; break;
        default: continue;
      }
      // The screen counts rows and columns from 0.
      screen.setCell(BannerTop + r - 1, BannerLeft + c - 1, plat::Cell{ch, bannerAttr});
    }
  }

  s.in.WriteAt(40, 4, "WJ  Field Programmer.");
  s.in.WriteAt(32, 23, "Hit any key.");
  s.machine().readKey();  // any key; the key itself has no effect
}

}  // namespace fp
