// Writes N varied order files (ORDER0000.DTA ...) into a folder, for timing promtool calc.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "testkit/OrderMix.h"
#include "orderdata/OrderFile.h"

// Each order's size and file name follow from its index alone, and files of the same name in the
// folder are overwritten.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_orders FOLDER COUNT\n";
    return 1;
  }
  std::filesystem::path dir(argv[1]);
  std::filesystem::create_directories(dir);
  int count = std::atoi(argv[2]);
  for (int i = 0; i < count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "ORD%04d", i);
    // 37 and 99 share no factor, so 99 successive orders take each count from 1 to 99 once; i = 3
    // gives 1 + 111 % 99 = 13.
    int channels = 1 + (i * 37) % 99;
    int personalities = 1 + i % 4;
    auto order = bench::MakeOrder(channels, personalities, static_cast<unsigned>(i));
    std::ofstream(dir / (std::string(name) + ".DTA"), std::ios::binary) << fp::OrderFileText(order, name);
  }
  return 0;
}
