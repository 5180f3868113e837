#include "twSurfacePointServices.h"
