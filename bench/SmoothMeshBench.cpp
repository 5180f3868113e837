// Placeholder until the benchmark lands.
#include <cstdio>

int main() { return 0; }
