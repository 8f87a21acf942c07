// The listings of the order and of the PROM image, on the printer or the screen.
#pragma once

#include "order/FieldPrg.h"
#include "platform/Printer.h"

namespace fp {

// The whole dialogue of main menu L: printer or screen, then order or PROM listings.
void Listings(FieldPrg& s);

enum class ListingKind { Order, Prom };

// One listing exactly as it is printed, into `printer`, with no question asked (for the batch
// tool). False when the printer failed.
bool PrintListing(FieldPrg& s, ListingKind kind, plat::Printer& printer);

}  // namespace fp
