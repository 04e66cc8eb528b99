// tanglet-bench: every benchmark in one program. Takes Google Benchmark's
// own options (--benchmark_filter=REGEX and the other --benchmark_*) and
// --help; anything else prints the usage and exits with status 2, as every
// program of ours does.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: tanglet-bench [--benchmark_filter=REGEX] [--benchmark_OPTION=VALUE ...]\n"
    "Runs every benchmark (Google Benchmark); --benchmark_list_tests lists them.\n"
    "\noptions:\n"
    "  --benchmark_filter=REGEX   run only the benchmarks whose name matches\n"
    "  --benchmark_*              any other option of Google Benchmark\n"
    "  --help                     show this help\n";

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    benchmark::Initialize(&argc, argv);
    // Initialize leaves behind what it did not take.
    if (argc > 1) {
        std::fprintf(stderr, "tanglet-bench: unknown option '%s'\n\n%s", argv[1], kUsage);
        return 2;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
