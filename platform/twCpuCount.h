#pragma once
// How many CPUs the calling thread may run on: its affinity mask, which a
// launcher (taskset, a container, a host that pins its threads) narrows,
// rather than the CPUs the machine has.  Work split over threads sizes
// itself by it.

// At least 1.
int twGetUsableCpuCount();
