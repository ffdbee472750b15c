// Runs every file of the given corpus folders (or single files) once through the target's
// LLVMFuzzerTestOneInput: the test suite's replay, built with the normal compiler and no libFuzzer.
#include "fuzztarget.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> readFile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        const fs::path path(argv[i]);
        if (fs::is_directory(path)) {
            for (const auto &entry : fs::recursive_directory_iterator(path))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
        } else if (fs::is_regular_file(path)) {
            files.push_back(path);
        } else {
            std::cerr << "no such corpus file or folder: " << path << '\n';
            return 1;
        }
    }
    // An empty corpus would pass without testing anything.
    if (files.empty()) {
        std::cerr << "usage: " << argv[0] << " CORPUS_FOLDER_OR_FILE...\n";
        return 1;
    }
    std::sort(files.begin(), files.end());
    for (const fs::path &file : files) {
        const std::vector<std::uint8_t> input = readFile(file);
        // The name first, so that a crash shows which input caused it.
        std::cout << file.filename().string() << '\n' << std::flush;
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    std::cout << files.size() << " inputs replayed\n";
    return 0;
}
