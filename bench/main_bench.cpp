// Entry point of the benchmark program; the benchmarks live in the other *_bench.cpp files.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
