// Writes the generated benchmark library (the core benchmark's, with emoji and
// accented strings) as library.json text: write_library <groups> <links> <file>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "bench/library_generator.h"
#include "library/json_form.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: write_library <groups> <links per group> <file>\n");
        return 2;
    }
    const auto library = vantarel::bench::generateLibrary(std::atoi(argv[1]), std::atoi(argv[2]));
    const auto text = vantarel::encodeLibrary(library);
    std::ofstream out(argv[3], std::ios::binary);
    if (!text || !(out << *text)) {
        std::fprintf(stderr, "write_library: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
