/*
 * Hands the arguments to promtool::Main, whose result is the exit code.
 */
#include "Commands.h"

int main(int argc, char** argv) { return promtool::Main(argc, argv); }
