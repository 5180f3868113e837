#pragma once
// The section task's own record class: requesters see it as
// twTaskDataPlaneSectionCurve, and the task runs only records of this
// class, which its module created.

#include "twTaskDataPlaneSectionCurve.h"

class twTaskDataPlaneSectionCurveImpl : public twTaskDataPlaneSectionCurve {};
