// The connectivity check as every tick makes it, once bound.
#include "network/connectivity.h"
#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

void check(benchmark::State &state) {
    uint32_t flags = 0;
    network::InternetGetConnectedState(&flags, 0); // binds: sockets and the first dump
    for (auto _ : state)
        benchmark::DoNotOptimize(network::InternetGetConnectedState(&flags, 0));
}

} // namespace

BENCHMARK(check)->Name("InternetGetConnectedState");

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
