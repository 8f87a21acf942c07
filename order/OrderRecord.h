// The order record: the wanted configuration of one radio, held as the texts entered.
// (Placeholder: the record, its slots and its defaults are filled in with the record itself.)
#pragma once

namespace fp {

struct OrderRecord {};

}  // namespace fp
