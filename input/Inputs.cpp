// (Placeholder until the field-input unit lands.)
#include "input/Inputs.h"
