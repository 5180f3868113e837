#include "twHoleSmoother.h"
