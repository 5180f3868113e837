// Placeholder: the image tasks register here once they exist.

#include "twImageMgrTaskMap.h"

namespace twImageMgrTaskMap {

void Fill(twTaskMap&) {}

}  // namespace twImageMgrTaskMap
