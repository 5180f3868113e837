#include "twHalvikRoutines.h"

void twHalvikRoutines::Prepare(twApp*, int) {}

void twHalvikRoutines::CleanUp(twApp*, int) {}

bool twHalvikRoutines::Request(twApp*, int, int, twTaskData*, bool) { return false; }

bool twHalvikRoutines::TaskDone(twApp*, int, int, twTaskData*, int) { return false; }

void twHalvikRoutines::Poll(twApp*, int) {}
