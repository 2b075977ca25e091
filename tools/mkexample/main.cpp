#include "Generate.h"

#include <cstdio>

// mkexample OUTDIR: writes the bundled example bins and definitions into OUTDIR.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkexample OUTDIR\n");
        return 2;
    }
    auto written = calvane::examples::generateExamples(argv[1]);
    if (!written) {
        std::fprintf(stderr, "mkexample: %s\n", written.message().c_str());
        return 1;
    }
    for (const auto& path : *written)
        std::printf("%s\n", path.string().c_str());
    return 0;
}
