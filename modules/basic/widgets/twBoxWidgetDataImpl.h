#pragma once
// The box widget's own record class: the shared box record as it stands.

#include "twBoxWidgetData.h"

class twBoxWidgetDataImpl : public twBoxWidgetData {};
