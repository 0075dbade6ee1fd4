#include "FuzzTarget.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Runs every file given, or every file in the folders given, through every fuzz entry point once: the seed
// corpus and the findings kept from fuzzing, replayed without libFuzzer (any compiler, any sanitizer).
int main(int argc, char **argv)
{
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        const fs::path arg(argv[i]);
        if (fs::is_directory(arg)) {
            for (const auto &entry : fs::directory_iterator(arg)) {
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            }
        } else {
            files.push_back(arg);
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "Aufruf: %s DATEI|ORDNER...\n", argv[0]);
        return 2;
    }
    std::sort(files.begin(), files.end());

    FuzzSetUp();
    for (const fs::path &file : files) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "%s: nicht lesbar\n", file.c_str());
            return 1;
        }
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto *data = reinterpret_cast<const std::uint8_t *>(bytes.data());
        std::fprintf(stderr, "%s\n", file.c_str());
        FuzzOneRun(data, bytes.size());
        FuzzTwoRuns(data, bytes.size());
        FuzzArchivedRun(data, bytes.size());
    }
    std::printf("%zu Dateien ohne Befund\n", files.size());
    return 0;
}
