#include "twSmoothHoleNeighborPositionFunc.h"
