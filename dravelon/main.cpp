// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up of the main program. Until the window exists, the program prints its
// command-line usage.
#include "core/errors/stringtable.h"

#include <clocale>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kUsage = "Usage: dravelon SWITCH /i INPUT [/o OUTPUT] [/d DESCRIPTION] [/s]\n"
                               "\n"
                               "  /ftf  convert an image file into another image file\n"
                               "  /dtf  read a disk drive into an image file\n"
                               "  /ftd  write an image file to a disk drive\n"
                               "  /cfi  check the integrity of an image file\n"
                               "  /cfd  change the description of an image file\n"
                               "  /eds  erase the surface of a disk drive\n"
                               "\n"
                               "  --help       show this text\n"
                               "  --version    show the program's version\n";

} // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    CStringTable::Install(DravelonStringTable());
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("Dravelon %s\n", DRAVELON_VERSION);
        return 0;
    }
    std::fputs(kUsage, stdout);
    return 0;
}
