// Fills a new library file with songs for the start-up benchmark: make_library PATH COUNT.
#include <cstdio>
#include <cstdlib>

#include "fixture_library.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_library PATH COUNT\n");
        return 2;
    }
    tonnelix::bench::fill_library(argv[1], std::atoi(argv[2]));
    return 0;
}
