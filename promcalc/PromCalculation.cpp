#include "promcalc/PromImage.h"
